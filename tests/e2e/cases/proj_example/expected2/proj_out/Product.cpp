// Product.cpp - generated from shop.
#include "Product.h"

bool Product::inStock() const {
// BEGIN-UID. Product.inStock
    return stock > 0;
// END-UID. Product.inStock
}

void Product::restock(int count) {
// BEGIN-UID. Product.restock
    // write restock here
// END-UID. Product.restock
}
