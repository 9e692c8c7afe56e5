// Customer.h - generated from shop; edit only between the UID markers.
#pragma once
#include <string>

// stored in the table "customers"
class Customer {
public:
    void rename();
    //   parameter newName : string
    int id;
    string name;
    string email;
};
