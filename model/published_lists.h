#pragma once

// The published lists an element keeps: one per prefix it was asked under, the home list
// freed between visits, and the loop symbols remembered for a freed list. What the fill of
// a list shares with them (model/published_vars.cc).

class ANamedSymList;
class DsmModelObj;

/// True for the prefix ".", which asks for the list under the prefix in use.
inline bool IsDot(const char* prefix) { return prefix[0] == '.' && prefix[1] == '\0'; }
/// The element's released home list had loop symbols that come back with its next fill.
bool HasLoopTail(const DsmModelObj& e);
/// True when the prefix in use is the prefix text.
bool UsesPrefix(const DsmModelObj& e, const char* prefix);
/// Makes the list kept under the prefix the current one and remembers the prefix.
void SelectPrefix(DsmModelObj& e, const char* prefix);
/// The list of the prefix in use (the home list, made when the element has none).
ANamedSymList& CurrentList(DsmModelObj& e);
/// The list a fill of the prefix starts from ("." the prefix in use), made the current one
/// (see SelectPrefix); refill tells a list freed by a release that is filled again.
ANamedSymList& ListOfPrefix(DsmModelObj& e, const char* prefix, bool& refill);
/// Appends the remembered loop symbols to a list just filled again, as the walk had.
void RestoreLoopTail(DsmModelObj& e, ANamedSymList& list);
