// The option rows of the settings both front ends share (EngineSettings and
// the tables): each front end lists them under the names its protocol gives
// them, and reads and sets them through the same routines, so the two cannot
// drift apart. Session is a front end's session, with its settings.
#pragma once
#include "search/profile.h"
#include "search/tt.h"
#include "session/option_row.h"
#include "session/settings.h"

namespace kelvaris {

// The Search setting's words, in the order of SearchProfile's values.
inline const char* const* searchChoices() {
    static const char* const names[] = {profileName(SearchProfile::Classic), profileName(SearchProfile::Extended),
                                        nullptr};
    return names;
}

template <class Session>
OptionRow<Session> skillRow(const char* name) {
    return {name, OPTION_SPIN, 0, FULL_SKILL, nullptr,
            [](const Session& s) { return numberValue(s.settings.strength.skill); },
            [](Session& s, const OptionValue& v) {
                setSkill(s.settings.strength, v.number);
                return true;
            }};
}

template <class Session>
OptionRow<Session> limitStrengthRow(const char* name) {
    return {name, OPTION_CHECK, 0, 1, nullptr,
            [](const Session& s) { return numberValue(s.settings.strength.limitElo ? 1 : 0); },
            [](Session& s, const OptionValue& v) {
                s.settings.strength.limitElo = v.number != 0;
                return true;
            }};
}

// The rating in force; until one is set, the top of the range.
template <class Session>
OptionRow<Session> eloRow(const char* name) {
    return {name, OPTION_SPIN, eloRange().min, eloRange().max, nullptr,
            [](const Session& s) {
                const int elo = s.settings.strength.elo;
                return numberValue(elo ? elo : eloRange().max);
            },
            [](Session& s, const OptionValue& v) {
                setElo(s.settings.strength, v.number);
                return true;
            }};
}

template <class Session>
OptionRow<Session> varietyRow(const char* name) {
    return {name, OPTION_SPIN, 0, MAX_VARIETY, nullptr,
            [](const Session& s) { return numberValue(s.settings.strength.variety); },
            [](Session& s, const OptionValue& v) {
                setVariety(s.settings.strength, v.number);
                return true;
            }};
}

template <class Session>
OptionRow<Session> searchRow(const char* name) {
    return {name, OPTION_COMBO, 0, 0, searchChoices(),
            [](const Session& s) { return numberValue(static_cast<int>(s.settings.search)); },
            [](Session& s, const OptionValue& v) {
                s.settings.search = static_cast<SearchProfile>(v.number);
                return true;
            }};
}

template <class Session>
OptionRow<Session> clearHashRow(const char* name) {
    return {name, OPTION_BUTTON, 0, 0, nullptr, nullptr, [](Session&, const OptionValue&) {
                clearTables();
                return true;
            }};
}

}  // namespace kelvaris
