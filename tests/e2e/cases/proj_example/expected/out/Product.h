// Product.h - generated from shop; edit only between the UID markers.
#pragma once
#include <string>

// stored in the table "products"
class Product {
public:
    bool inStock();
    void restock();
    //   parameter count : int
    string sku;
    string title;
    double price;
    int stock;
};
