// Order.cpp - an older generation.
#include "Order.h"

bool Order::cancel() {
// BEGIN-UID. Order.cancel
    return state == State::Open; // written by hand
// END-UID. Order.cancel
}
