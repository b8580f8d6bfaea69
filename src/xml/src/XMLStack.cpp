/*
 * Logs refused stack operations; refuseFull then returns false and refuseTop a null pointer.
 */
#include "xml/inc/XMLStack.h"

#include "imsframework/ImsLog.h"

bool XmlCodeGenStack::refuseFull() {
    IMS_LOG(kDetail, "stack overflow\n");
    return false;
}

void XmlCodeGenStack::refuseEmpty() {
    IMS_LOG(kDetail, "stack underflow\n");
}

void* XmlCodeGenStack::refuseTop() {
    IMS_LOG(kDetail, "stack is empty\n");
    return nullptr;
}
