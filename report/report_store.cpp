#include "report/report_store.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "report/report_lines.h"

namespace hexlift {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "run-";
constexpr const char* kSuffix = ".txt";

bool IsReportName(const std::string& name) {
    return name.rfind(kPrefix, 0) == 0 && name.size() > 8 &&
           name.compare(name.size() - 4, 4, kSuffix) == 0;
}

// run-20250131-142501.txt, in local time so that a user finds the run they remember; a second
// run in the same second gets -2, -3 ...
std::string ReportName(int serial) {
    std::string name = kPrefix + LocalTimeText("%Y%m%d-%H%M%S");
    if (serial > 1) name += "-" + std::to_string(serial);
    return name + kSuffix;
}

// The rest of line after its beginning, or none.
std::optional<std::string> After(const std::string& line, const std::string& beginning) {
    if (line.rfind(beginning, 0) != 0) return std::nullopt;
    return line.substr(beginning.size());
}

// "failed: no-answer, programming of the agent": the kind before the colon, the cause up to the
// comma.
void ReadVerdict(const std::string& text, StoredReport& report) {
    const size_t colon = text.find(": ");
    report.verdict = text.substr(0, colon);
    report.cause.clear();
    if (colon != std::string::npos)
        report.cause = text.substr(colon + 2, text.find(',', colon) - (colon + 2));
}

StoredReport ReadReport(const fs::path& path) {
    StoredReport report;
    report.path = path;
    const std::string started = HeadField(kStartedField);
    const std::string command = HeadField(kCommandField);
    const std::string verdict = std::string("] ") + kVerdictTag + " ";
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (auto value = After(line, started)) report.started = *value;
        if (auto value = After(line, command)) report.command = *value;
        // The tag follows the time's bracket; a device's text further on cannot pass for it.
        if (const size_t at = line.find(']');
            at != std::string::npos && line.compare(at, verdict.size(), verdict) == 0) {
            const size_t text = line.find_first_not_of(' ', at + verdict.size());
            ReadVerdict(text == std::string::npos ? "" : line.substr(text), report);
        }
    }
    return report;
}

}  // namespace

std::string LocalTimeText(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // %z is the offset from UTC, "+0100", everywhere: Windows' C library writes the zone's name
    // instead ("W. Europe Standard Time"), which no reader of the report can compare.
#ifdef _WIN32
    const long offset = long(_mkgmtime(&local) - now);
#else
    const long offset = long(timegm(&local) - now);
#endif
    char zone[32];
    std::snprintf(zone, sizeof zone, "%c%02ld%02ld", offset < 0 ? '-' : '+',
                  std::labs(offset) / 3600, std::labs(offset) % 3600 / 60);
    std::string pattern = format;
    for (size_t at = pattern.find("%z"); at != std::string::npos; at = pattern.find("%z", at))
        pattern.replace(at, 2, zone);
    char text[64];
    std::strftime(text, sizeof text, pattern.c_str(), &local);
    return text;
}

std::string ReportLinkMarkup(const fs::path& report) {
    std::string target;
#ifdef _WIN32
    target = report.string();
#else
    // Anything but the unreserved characters and the slashes is escaped, which also keeps the
    // markup's quotes and brackets out of the address.
    target = "file://";
    for (unsigned char c : report.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            target += char(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            target += escaped;
        }
    }
#endif
    return "<a href=\"" + target + "\">Open the report of this run</a>";
}

std::optional<fs::path> ReportStore::DefaultFolder() {
#ifdef _WIN32
    if (const char* local = std::getenv("LOCALAPPDATA"); local && *local)
        return fs::path(local) / "Hexlift";
    return std::nullopt;
#else
    // A relative XDG_STATE_HOME means nothing reliable: it is passed over, as desktops do.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return fs::path(state) / "hexlift";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "state" / "hexlift";
    return std::nullopt;
#endif
}

ReportFile ReportStore::Create(fs::path& created, std::string& error) {
    if (!folder) {
        error = "no folder for reports: neither XDG_STATE_HOME nor HOME is set";
#ifdef _WIN32
        error = "no folder for reports: LOCALAPPDATA is not set";
#endif
        return nullptr;
    }
    if (!MakePrivateFolder(*folder, error)) return nullptr;
    for (int serial = 1; serial < 100; ++serial) {
        const fs::path candidate = *folder / ReportName(serial);
        std::error_code exists;
        if (fs::exists(candidate, exists)) continue;
        if (std::FILE* file = CreatePrivateFile(candidate)) {
            created = candidate;
            Prune();
            return ReportFile(file);
        }
        break;
    }
    error = "cannot create a report in " + folder->string();
    return nullptr;
}

std::vector<fs::path> ReportStore::Reports() const {
    std::vector<fs::path> reports;
    std::error_code failed;
    if (!folder) return reports;
    for (const fs::directory_entry& entry : fs::directory_iterator(*folder, failed))
        if (entry.is_regular_file(failed) && IsReportName(entry.path().filename().string()))
            reports.push_back(entry.path());
    // The names sort as their times do; a serial (-2) sorts after its second's first report.
    std::sort(reports.begin(), reports.end(), [](const fs::path& a, const fs::path& b) {
        const std::string x = a.stem().string(), y = b.stem().string();
        return x.size() != y.size() && x.compare(0, 19, y, 0, 19) == 0 ? x.size() < y.size()
                                                                       : x < y;
    });
    return reports;
}

void ReportStore::Prune() const {
    std::vector<fs::path> reports = Reports();
    std::error_code failed;
    for (size_t i = 0; i + kKept < reports.size(); ++i) fs::remove(reports[i], failed);
}

std::vector<StoredReport> ReportStore::List() const {
    std::vector<StoredReport> list;
    std::vector<fs::path> reports = Reports();
    for (auto it = reports.rbegin(); it != reports.rend(); ++it) list.push_back(ReadReport(*it));
    return list;
}

}  // namespace hexlift
