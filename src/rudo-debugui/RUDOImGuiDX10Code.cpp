/*
 * Holds the precompiled shader table, built from an included list, and hands it out or registers
 * it whole.
 */
#include "rudo-debugui/RUDOImGuiDX10Code.h"

namespace {

const JBGfxDX10CompiledSource kUiCode[] = {
#include "RUDOImGuiDX10Code.inc"
};

}  // namespace

const JBGfxDX10CompiledSource* RUDOImGuiDX10Code(size_t& count) {
    count = sizeof kUiCode / sizeof kUiCode[0];
    return kUiCode;
}

void RUDOImGuiKnowDX10Code() { JBGfxDX10KnowCode(kUiCode, sizeof kUiCode / sizeof kUiCode[0]); }
