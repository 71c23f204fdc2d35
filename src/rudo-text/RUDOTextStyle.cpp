/*
 * Copies, compares and changes text styles. A plain state only stores its font and shader
 * pointers, while a script style also keeps a reference to each, so its setters must change
 * pointer and reference together. Layout and markup read the plain pointers.
 */
#include "rudo-text/RUDOTextStyle.h"

#include "rudo-gfx/shaders/RUDOShaderProgram.h"
#include "rudo-text/RUDOFont.h"

void RUDOTextStyleState::CopyValues(const RUDOTextStyleState& other) {
    mFont = other.mFont;
    mShader = other.mShader;
    mSize = other.mSize;
    mScale = other.mScale;
    mColor = other.mColor;
    mPadding = other.mPadding;
}

void RUDOTextStyleState::CopyFrom(const RUDOTextStyleState& other) { CopyValues(other); }

bool RUDOTextStyleState::LayoutDiffers(const RUDOTextStyleState& other) const {
    return mFont != other.mFont || !(mSize == other.mSize) || !(mScale.x == other.mScale.x) ||
           !(mScale.y == other.mScale.y);
}

void RUDOTextStyleState::AffirmGlyph(uint32_t code) {
    if (mFont) mFont->AffirmGlyph(mSize, code);
}

RUDOTextStyle::~RUDOTextStyle() {
    mFontRef.Set(this, nullptr);
    mShaderRef.Set(this, nullptr);
}

void RUDOTextStyle::CopyFrom(const RUDOTextStyleState& other) {
    // The setters run first because setting a font may fill in a size of 0; the size copied
    // afterwards wins, even when it is 0.
    SetFont(other.mFont);
    SetShader(other.mShader);
    mSize = other.mSize;
    mScale = other.mScale;
    mColor = other.mColor;
    mPadding = other.mPadding;
}

void RUDOTextStyle::SetFont(RUDOFont* font) {
    if (font == mFont) return;
    mFontRef.Set(this, font);
    mFont = font;
    // A size already set outlives a change of font.
    if (font && mSize == 0) mSize = font->mDefaultSize;
}

void RUDOTextStyle::SetShader(RUDOShader* shader) {
    if (shader == mShader) return;
    mShaderRef.Set(this, shader);
    mShader = shader;
}

void RUDOTextStyle::SetPadding(float width, float height) {
    // Half goes to each side: width 4 gives -2 and 2, widening the glyph box by 4.
    mPadding.xMin = -width * 0.5f;
    mPadding.xMax = width * 0.5f;
    mPadding.yMin = -height * 0.5f;
    mPadding.yMax = height * 0.5f;
}
