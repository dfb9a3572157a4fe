#pragma once
// The USB3-J5 camera behind the FX3 bridge.

class CRadUvaU3J5Base {
public:
    CRadUvaU3J5Base() = default;
    virtual ~CRadUvaU3J5Base();
    CRadUvaU3J5Base(const CRadUvaU3J5Base&) = delete;
    CRadUvaU3J5Base& operator=(const CRadUvaU3J5Base&) = delete;
};
