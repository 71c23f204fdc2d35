/*
 * Prints the sample classes' lines to standard output; a canary whose message is empty is
 * destroyed without printing.
 */
#include "rudo-lua/sample/RUDOSampleClasses.h"

#include "jb-vfs/JBVfsStdio.h"

RUDOCanary::~RUDOCanary() {
    if (!mMessage.empty()) jb_printf("DELETED CANARY: %s\n", mMessage.c_str());
}

void RUDOFoo::ClassHello() { jb_printf("RUDOFoo class foo!\n"); }

void RUDOFoo::InstanceHello() { jb_printf("RUDOFoo instance foo!\n"); }

void RUDOFooMgr::SingletonHello() { jb_printf("RUDOFooMgr singleton foo!\n"); }
