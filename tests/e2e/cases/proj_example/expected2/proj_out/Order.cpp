// Order.cpp - generated from shop.
#include "Order.h"

void Order::addLine() {
// BEGIN-UID. Order.addLine
    // write addLine here
// END-UID. Order.addLine
}

bool Order::cancel() {
// BEGIN-UID. Order.cancel
    // write cancel here
// END-UID. Order.cancel
}
// Open --checkout--> Paid
// Open --cancel--> Cancelled
// Paid --ship--> Shipped
// Shipped --deliver--> Delivered
