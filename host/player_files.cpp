// SPDX-License-Identifier: MIT
#include "host/player_files.h"

#include <cerrno>
#include <ostream>
#include <vector>

#include "host/catalogue.h"
#include "host/files.h"

namespace torvane {
namespace {

std::string Join(const std::string& folder, const char* a, const char* b) {
    return folder + kFolderSeparator + a + kFolderSeparator + b;
}

}  // namespace

std::string BestScoresLine(const std::string& path, const std::string& why) {
    return Tr("best scores {file}: {why}", {{"file", QuoteName(path)}, {"why", why}});
}

PlayerFilePlaces DefaultPlayerFilePlaces() {
    PlayerFilePlaces places;
#ifdef _WIN32
    if (const auto folder = ProgramFolder()) {
        const std::string beside = *folder + kFolderSeparator + "settings";
        if (IdentifyFile(beside)) {
            places.settings = beside;
            places.scores = *folder + kFolderSeparator + "scores";
            return places;
        }
    }
    if (const auto appdata = EnvironmentValue("APPDATA")) {
        places.settings = Join(*appdata, "Torvane", "settings");
        places.scores = Join(*appdata, "Torvane", "scores");
    }
#else
    // The base directories as XDG says: a relative one is to be ignored.
    const auto base = [](const char* variable, const char* under_home) -> std::optional<std::string> {
        if (const auto value = EnvironmentValue(variable); value && value->front() == '/') return value;
        if (const auto home = EnvironmentValue("HOME")) return *home + "/" + under_home;
        return std::nullopt;
    };
    if (const auto config = base("XDG_CONFIG_HOME", ".config")) places.settings = Join(*config, "torvane", "settings");
    if (const auto state = base("XDG_STATE_HOME", ".local/state")) places.scores = Join(*state, "torvane", "scores");
#endif
    return places;
}

void PlayerSettings::Load(const std::string& path, std::ostream& err) {
    path_ = path;
    std::string text, why;
    switch (ReadSmallFile(path, kMaxPlayerFile, text, why)) {
    case SmallFile::kMissing: break;
    case SmallFile::kFailed:
    case SmallFile::kUnreadable:
        err << "torvane: "
            << Tr("settings {file}: {why}; playing on the defaults", {{"file", QuoteName(path)}, {"why", why}}) << "\n";
        readable_ = false;
        break;
    case SmallFile::kRead: {
        std::vector<std::string> problems;
        text_ = SettingsText::Read(text, path, saved_, problems);
        for (const std::string& problem : problems) err << "torvane: " << problem << "\n";
        break;
    }
    }
    changed_ = saved_;
}

void PlayerSettings::Save(std::ostream& err) {
    if (!path_ || !readable_ || changed_ == saved_) return;
    std::string why;
    if (ReplaceFileWhole(*path_, text_.Write(changed_, saved_), why)) {
        saved_ = changed_;
        return;
    }
    err << "torvane: " << Tr("settings {file}: {why}; they are not kept", {{"file", QuoteName(*path_)}, {"why", why}})
        << "\n";
}

bool LoadBestScores(const std::string& path, BestScores& table, std::ostream& err) {
    table = BestScores();
    std::string text, why;
    switch (ReadSmallFile(path, kMaxPlayerFile, text, why)) {
    case SmallFile::kMissing: return true;
    case SmallFile::kRead:
        if (auto read = BestScores::Parse(text, why)) {
            table = std::move(*read);
            return true;
        }
        break;
    case SmallFile::kUnreadable:
        // One that cannot be read at all is left as it is, and not written.
        err << "torvane: " << BestScoresLine(path, why) << "\n";
        return false;
    case SmallFile::kFailed: break;  // too large or not text: a file gone wrong
    }
    // Kept aside, never deleted: the player may want it back.
    for (int n = 1; n < 100; ++n) {
        std::string aside = path + ".corrupt";
        if (n > 1) (aside += '-') += std::to_string(n);
        if (RenameNew(path, aside)) {
            err << "torvane: "
                << Tr("best scores {file}: {why}; kept as {aside}, and a new table starts",
                      {{"file", QuoteName(path)}, {"why", why}, {"aside", QuoteName(aside)}})
                << "\n";
            return true;
        }
        if (errno != EEXIST) break;
    }
    const std::string cause = ErrnoText(errno);
    err << "torvane: "
        << Tr("best scores {file}: {why}, and it cannot be put aside: {cause}",
              {{"file", QuoteName(path)}, {"why", why}, {"cause", cause}})
        << "\n";
    return false;
}

void RecordBestScore(const std::string& path, std::int64_t score, const std::string& date, std::ostream& err) {
    BestScores table;
    if (!LoadBestScores(path, table, err) || !table.Add(score, date)) return;
    std::string why;
    if (!ReplaceFileWhole(path, table.Text(), why))
        err << "torvane: "
            << Tr("best scores {file}: {why}; this score is not kept", {{"file", QuoteName(path)}, {"why", why}})
            << "\n";
}

}  // namespace torvane
