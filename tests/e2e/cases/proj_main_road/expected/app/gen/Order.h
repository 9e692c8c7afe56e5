struct Order {
    int id;
    double total;
};
