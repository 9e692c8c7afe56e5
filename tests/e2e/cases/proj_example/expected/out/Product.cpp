// Product.cpp - generated from shop.
#include "Product.h"

bool Product::inStock() {
// BEGIN-UID. Product.inStock
    // write inStock here
// END-UID. Product.inStock
}

void Product::restock() {
// BEGIN-UID. Product.restock
    // write restock here
// END-UID. Product.restock
}
