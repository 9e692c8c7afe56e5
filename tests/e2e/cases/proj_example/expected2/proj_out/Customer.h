// Customer.h - generated from shop; edit only between the UID markers.
#pragma once
#include <string>
// BEGIN-UID. Customer.h.includes
// your includes and declarations
// END-UID. Customer.h.includes

// stored in the table "customers"
class Customer {
public:
    void rename(const std::string& newName);
    int id{};
    std::string name{};
    std::string email{};
};
