// Order.h - generated from shop; edit only between the UID markers.
#pragma once
#include <string>

// stored in the table "orders"
class Order {
public:
    void addLine();
    //   parameter product : Product
    //   parameter quantity : int
    bool cancel();
    int id;
    Customer customer;
    double total;

    enum class State {
        Open,
        Paid,
        Shipped,
        Delivered,
        Cancelled,
    };
    State state = State::Open;
};
