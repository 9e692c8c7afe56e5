// Product.h - generated from shop; edit only between the UID markers.
#pragma once
#include <string>
// BEGIN-UID. Product.h.includes
// your includes and declarations
// END-UID. Product.h.includes

// stored in the table "products"
class Product {
public:
    bool inStock() const;
    void restock(int count);
    std::string sku{};
    std::string title{};
    double price = 0.0;
    int stock = 0;
};
