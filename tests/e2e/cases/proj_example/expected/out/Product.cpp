// Product.cpp - generated from shop; edit only between the UID markers.
#include "Product.h"
// BEGIN-UID. Product.cpp.includes
// your includes and helpers
// END-UID. Product.cpp.includes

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
