// Order.cpp - generated from shop; edit only between the UID markers.
#include "Order.h"
// BEGIN-UID. Order.cpp.includes
// your includes and helpers
// END-UID. Order.cpp.includes

void Order::addLine(const Product& product, int quantity) {
// BEGIN-UID. Order.addLine
    // write addLine here
// END-UID. Order.addLine
}

bool Order::cancel() {
// BEGIN-UID. Order.cancel
    return {};
// END-UID. Order.cancel
}
// Open --checkout--> Paid
// Open --cancel--> Cancelled
// Paid --ship--> Shipped
// Shipped --deliver--> Delivered
