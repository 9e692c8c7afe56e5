// Order.h - generated from shop; edit only between the UID markers.
#pragma once
#include <string>
// BEGIN-UID. Order.h.includes
// your includes and declarations
// END-UID. Order.h.includes
#include "Customer.h"
#include "Product.h"

// stored in the table "orders"
class Order {
public:
    void addLine(const Product& product, int quantity = 1);
    bool cancel();
    int id{};
    Customer* customer = nullptr;
    double total = 0.0;

    enum class State { Open, Paid, Shipped, Delivered, Cancelled };
    State state = State::Open;
};
