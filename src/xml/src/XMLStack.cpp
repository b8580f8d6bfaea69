#include "xml/inc/XMLStack.h"

#include "imsframework/ImsLog.h"

bool XmlCodeGenStack::push(void* entry) {
    if (size() == kCapacity) {
        IMS_LOG(kDetail, "stack overflow\n");
        return false;
    }
    mSlots[++mTop] = entry;
    return true;
}

void XmlCodeGenStack::pop() {
    if (empty()) {
        IMS_LOG(kDetail, "stack underflow\n");
        return;
    }
    --mTop;
}

void* XmlCodeGenStack::top() const {
    if (empty()) {
        IMS_LOG(kDetail, "stack is empty\n");
        return nullptr;
    }
    return mSlots[mTop];
}
