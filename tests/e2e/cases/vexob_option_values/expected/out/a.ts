// BEGIN-UID. body
mine
// END-UID. body
who=world
