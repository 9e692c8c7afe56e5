// Customer.h - generated from shop; edit only between the UID markers.
#pragma once
#include <string>

// stored in the table "customers"
class Customer {
public:
    void rename(const std::string& newName);
    int id{};
    std::string name{};
    std::string email{};
};
