#include "uci/options.h"

#include <cstdio>
#include <cstring>

#include "platform/text.h"
#include "search/pool.h"
#include "search/tt.h"
#include "session/version.h"

namespace kelvaris {

void answerUci() {
    std::printf("id name %s\n", KELVARIS_NAME);
    std::printf("id author the kelvaris developers\n");
    std::printf("option name Ponder type check default false\n");
    std::printf("option name OwnBook type check default true\n");
    std::printf("option name Move Overhead type spin default %d min 0 max %d\n", DEFAULT_OVERHEAD, MAX_OVERHEAD);
    std::printf("option name Threads type spin default 1 min 1 max %d\n", maxThreadCount());
    std::printf("option name Hash type spin default %d min %d max %d\n", DEFAULT_HASH_MB, MIN_HASH_MB, MAX_HASH_MB);
    std::printf("option name Clear Hash type button\n");
    std::printf("option name MultiPV type spin default 1 min 1 max %d\n", MAX_UCI_MULTIPV);
    std::printf("option name UCI_AnalyseMode type check default false\n");
    std::printf("option name UCI_Chess960 type check default false\n");
    const EloRange elo = eloRange();
    std::printf("option name UCI_LimitStrength type check default false\n");
    std::printf("option name UCI_Elo type spin default %d min %d max %d\n", elo.max, elo.min, elo.max);
    std::printf("option name Skill Level type spin default %d min 0 max %d\n", FULL_SKILL, FULL_SKILL);
    std::printf("option name Variety type spin default 0 min 0 max %d\n", MAX_VARIETY);
    std::printf("uciok\n");
}

void setOption(UciSession& u, char* args) {
    char name[128] = "", setting[128] = "";
    char* target = nullptr;
    for (char* w; (w = nextWord(&args));) {
        if (!std::strcmp(w, "name")) {
            target = name;
        } else if (!std::strcmp(w, "value")) {
            target = setting;
        } else if (target) {
            const size_t have = std::strlen(target);
            if (have + std::strlen(w) + 2 > sizeof(name)) continue;
            if (have) std::strcat(target, " ");
            std::strcat(target, w);
        }
    }
    auto check = [&](int* flag) {
        if (sameName(setting, "true"))
            *flag = 1;
        else if (sameName(setting, "false"))
            *flag = 0;
        else
            std::printf("info string option %s wants true or false\n", name);
    };
    int64_t v = 0;
    // The setting as a number in v, or a complaint and false.
    auto number = [&] {
        if (readInt64(setting, &v)) return true;
        std::printf("info string option %s wants a number\n", name);
        return false;
    };
    UciOptions& o = u.options;
    if (sameName(name, "Ponder")) {
        check(&o.ponder);
    } else if (sameName(name, "OwnBook")) {
        check(&o.ownBook);
    } else if (sameName(name, "Move Overhead")) {
        if (number()) o.moveOverhead = clampInt(v, 0, MAX_OVERHEAD);
    } else if (sameName(name, "Threads")) {
        if (number()) setThreadCount(clampInt(v, 1, MAX_THREADS));
    } else if (sameName(name, "Hash")) {
        if (number() && !setHashSize(v))
            std::printf("info string Hash %lld MB cannot be had; the tables keep their %lld MB\n",
                        static_cast<long long>(v), static_cast<long long>(hashSizeMb()));
    } else if (sameName(name, "MultiPV")) {
        if (number()) o.multiPv = clampInt(v, 1, MAX_UCI_MULTIPV);
    } else if (sameName(name, "UCI_AnalyseMode")) {
        check(&o.analyseMode);
    } else if (sameName(name, "UCI_Chess960")) {
        check(&o.chess960);
    } else if (sameName(name, "UCI_LimitStrength")) {
        int on = o.strength.limitElo;
        check(&on);
        o.strength.limitElo = on != 0;
    } else if (sameName(name, "UCI_Elo")) {
        if (number()) setElo(o.strength, v);
    } else if (sameName(name, "Skill Level")) {
        if (number()) setSkill(o.strength, v);
    } else if (sameName(name, "Variety")) {
        if (number()) setVariety(o.strength, v);
    } else if (sameName(name, "Clear Hash")) {
        clearTables();
    } else {
        std::printf("info string no option %s\n", name);
    }
}

}  // namespace kelvaris
