/*
 * Gives a session its own temporary directory and an engine process running in it, and logs what
 * is sent. start must come before send or sendPiece, which use the pipe it creates. Lines are
 * logged before they are sent, so one that fails still shows in the session's log.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include "session.h"

namespace session_fuzz {

WorkDir::WorkDir() {
    static int serial = 0;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The serial number keeps two directories apart even when the clock gives both the same stamp.
    path_ = (std::filesystem::temp_directory_path() /
             ("kelvaris-session-fuzz-" + std::to_string(stamp) + "-" + std::to_string(serial++)))
                .string();
    std::filesystem::create_directories(path_);
}

WorkDir::~WorkDir() {
    // With an error code remove_all reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void WorkDir::write(const std::string& name, const std::string& text) const {
    std::ofstream(std::filesystem::path(path_) / name, std::ios::binary) << text;
}

bool Runner::start(std::vector<std::string> args) {
    args.insert(args.begin(), cfg_.engine);
    pipe_ = std::make_unique<kelvaris_test::EnginePipe>(args, dir_.path());
    if (pipe_->started()) return true;
    finding("the engine did not start: " + pipe_->error());
    return false;
}

void Runner::finding(const std::string& what) {
    // Later findings are dropped, so a session adds at most one to the figures.
    if (failed_) return;
    failed_ = true;
    std::ostringstream f;
    f << kind_ << " session " << seed_ << ": " << what << "\n" << (pipe_ ? pipe_->transcript(40) : "");
    const std::string name = std::string("session_fuzz-") + kind_ + "-" + std::to_string(seed_) + ".log";
    std::ofstream out(name);
    for (const auto& l : log_) out << l << "\n";
    if (out) f << "the whole session: " << name << "\n";
    stats_.findings.push_back(f.str());
}

void Runner::check(bool ok, const std::string& what) {
    stats_.checks++;
    if (!ok) finding(what);
}

void Runner::send(const std::string& line) {
    stats_.commands++;
    log_.push_back("> " + line);
    if (!pipe_->send(line)) finding("could not send " + line.substr(0, 80));
}

void Runner::sendPiece(const std::string& bytes) {
    log_.push_back("> (piece) " + bytes);
    // A line sent in pieces counts once, with the piece that holds its end.
    if (bytes.find('\n') != std::string::npos) stats_.commands++;
    if (!pipe_->sendRaw(bytes)) finding("could not send a piece of a line");
}

}  // namespace session_fuzz
