// 0 Motor first=true last=false
// nested Inner true
enum MotorField { F_speed, F_label, F_pump };
bool start(int level, string mode);
// state idleAct note=act
// on go -> Running
// go consumed=true
// halt consumed=false
// state Running note=none
// on halt -> Idle
// go consumed=false
// halt consumed=true
// uses Pump parent=false
// uid=m1
// color=red
// 1 Pump first=false last=false
enum PumpField { F_p };
// ancestor Motor red
// uses Motor parent=true
// 2 Valve first=false last=true
enum ValveField {  };
// ancestor Motor red
// ancestor Pump -
// uses Pump parent=true
// kept Pump at 1
// --
// kept Valve at 2
// lang c true
// lang cpp false
// foreign T 0
// foreign U 1
