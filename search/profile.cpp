/*
 * Turns a search profile into its setting name and back.
 */
#include "search/profile.h"

#include "platform/text.h"

namespace kelvaris {

const char* profileName(SearchProfile p) { return p == SearchProfile::Extended ? "extended" : "classic"; }

// The spellings here must match profileName's, so that a printed name reads back.
bool readProfile(const char* name, SearchProfile* p) {
    if (sameName(name, "classic")) {
        *p = SearchProfile::Classic;
        return true;
    }
    if (sameName(name, "extended")) {
        *p = SearchProfile::Extended;
        return true;
    }
    return false;
}

}  // namespace kelvaris
