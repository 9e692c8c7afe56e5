// BEGIN-UID. Op.includes
#include <map>
// END-UID. Op.includes
// BEGIN-UID. banner
// mine
// END-UID. banner
// BEGIN-UID. Op.run
    go();
// END-UID. Op.run
// BEGIN-UID. Op.back\
    back();
// END-UID. Op.back\
