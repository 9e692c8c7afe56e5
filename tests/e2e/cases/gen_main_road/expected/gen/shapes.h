struct Motor {
    int speed;
    string label;
};
struct Pump {
};
