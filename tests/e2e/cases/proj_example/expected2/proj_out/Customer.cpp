// Customer.cpp - generated from shop.
#include "Customer.h"

void Customer::rename(const std::string& newName) {
// BEGIN-UID. Customer.rename
    // write rename here
// END-UID. Customer.rename
}
