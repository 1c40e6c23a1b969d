/*
 * Splits incoming bytes into lines held back to back in one buffer, with a record per line giving
 * its start and state. Bytes enter through absorb, and endInput closes the stream. Readers call
 * passTaken, then takeNext or examineNext; taking only marks a record, and compact later removes
 * the marked front. Nothing here locks, so callers must serialize access; only the ending flag is
 * atomic and can be read without a lock.
 */
#include "platform/line_store.h"

#include <cstring>

namespace kelvaris {

void clearLines(LineStore& s, size_t room, EndTest test) {
    s.text.clear();
    s.lines.clear();
    s.text.reserve(room);
    // The reserved capacities also bound how much a source may add when the engine does not wait.
    s.lines.reserve(room / sizeof(StoredLine));
    s.next = s.examined = s.lastExamined = s.partial = 0;
    s.skipping = s.ended = false;
    s.ending.store(false, std::memory_order_relaxed);
    s.test = test;
}

void compact(LineStore& s) {
    if (s.next == 0) return;
    const size_t textStart = s.next < s.lines.size() ? s.lines[s.next].start : s.partial;
    // Erasing moves all that remains, so it waits until half the text or half the records are
    // taken: with 3 of 10 lines taken but 600 of 1000 bytes, it goes ahead.
    if (s.next < s.lines.size() && textStart < s.text.size() / 2 && s.next < s.lines.size() / 2) return;
    s.text.erase(s.text.begin(), s.text.begin() + static_cast<std::ptrdiff_t>(textStart));
    s.lines.erase(s.lines.begin(), s.lines.begin() + static_cast<std::ptrdiff_t>(s.next));
    for (StoredLine& l : s.lines) l.start -= textStart;
    s.partial -= textStart;
    s.examined -= s.next;
    // If the line last looked at is among those dropped, this becomes 0, so takeLastExamined
    // cannot mark a different line.
    s.lastExamined = s.lastExamined > s.next ? s.lastExamined - s.next : 0;
    s.next = 0;
}

// Ends the line that has come in text[partial..): kept, or refused when it
// is too long (it ended in CR LF when it came from a Windows GUI).
static void endLine(LineStore& s) {
    size_t n = s.text.size() - s.partial;
    if (n > 0 && s.text.back() == '\r') {
        s.text.pop_back();
        n--;
    }
    StoredLine l{s.partial, false, false, false};
    if (n > static_cast<size_t>(INPUT_LINE_LIMIT)) {
        l.tooLong = true;
        s.text.resize(s.partial);
    } else {
        s.text.push_back(0);
    }
    s.lines.push_back(l);
    s.completed++;
    s.partial = s.text.size();
    if (!l.tooLong && s.test && s.test(lineText(s, l))) s.ending.store(true, std::memory_order_relaxed);
}

void absorb(LineStore& s, const char* bytes, size_t n) {
    compact(s);
    while (n > 0) {
        const char* nl = static_cast<const char*>(std::memchr(bytes, '\n', n));
        const size_t piece = nl ? static_cast<size_t>(nl - bytes) : n;
        if (s.skipping) {
            if (nl) {
                s.skipping = false;
                s.lines.push_back(StoredLine{s.partial, true, false, false});
                s.completed++;
            }
        } else {
            s.text.insert(s.text.end(), bytes, bytes + piece);
            if (nl) {
                // The one extra byte allows for a CR: 65535 pending bytes may still become a line
                // of 65534, but 65536 cannot.
                endLine(s);
            } else if (s.text.size() - s.partial > static_cast<size_t>(INPUT_LINE_LIMIT) + 1) {
                // No line end within the limit: the line is refused whole.
                s.text.resize(s.partial);
                s.skipping = true;
            }
        }
        if (!nl) break;
        bytes = nl + 1;
        n -= piece + 1;
    }
}

void endInput(LineStore& s) {
    if (s.skipping) {
        s.lines.push_back(StoredLine{s.partial, true, false, false});
        s.completed++;
    } else if (s.text.size() > s.partial)
        endLine(s);
    s.skipping = false;
    s.ended = true;
    s.ending.store(true, std::memory_order_relaxed);
}

void passTaken(LineStore& s) {
    while (s.next < s.lines.size() && s.lines[s.next].taken) s.next++;
    if (s.examined < s.next) s.examined = s.next;
}

StoredLine* takeNext(LineStore& s) {
    if (s.next == s.lines.size()) return nullptr;
    // Relies on passTaken having run: a line already taken out of turn at this position would be
    // given again.
    StoredLine& l = s.lines[s.next];
    l.taken = true;
    return &l;
}

StoredLine* examineNext(LineStore& s) {
    while (s.examined < s.lines.size() && s.lines[s.examined].taken) s.examined++;
    if (s.examined == s.lines.size()) return nullptr;
    StoredLine& l = s.lines[s.examined++];
    s.lastExamined = s.examined;
    if (l.tooLong) l.taken = true;
    return &l;
}

void takeLastExamined(LineStore& s) {
    if (s.lastExamined == 0) return;
    s.lines[s.lastExamined - 1].taken = true;
    s.lastExamined = 0;
    passTaken(s);
}

size_t waitingBytes(const LineStore& s) {
    // Lines taken out of turn behind the first waiting one still count, as their text is still
    // held.
    const size_t from = s.next < s.lines.size() ? s.lines[s.next].start : s.partial;
    return s.text.size() - from;
}

void applyEndTest(LineStore& s, EndTest test) {
    s.test = test;
    // Recomputed from scratch, so a flag raised under the previous test is dropped unless the
    // input has ended or a waiting line passes the new one.
    bool ending = s.ended;
    for (size_t i = s.next; i < s.lines.size() && !ending; i++) {
        const StoredLine& l = s.lines[i];
        ending = !l.taken && !l.tooLong && test && test(lineText(s, l));
    }
    s.ending.store(ending, std::memory_order_relaxed);
}

}  // namespace kelvaris
