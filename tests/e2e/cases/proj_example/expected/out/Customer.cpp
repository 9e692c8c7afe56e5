// Customer.cpp - generated from shop; edit only between the UID markers.
#include "Customer.h"
// BEGIN-UID. Customer.cpp.includes
// your includes and helpers
// END-UID. Customer.cpp.includes

void Customer::rename(const std::string& newName) {
// BEGIN-UID. Customer.rename
    // write rename here
// END-UID. Customer.rename
}
