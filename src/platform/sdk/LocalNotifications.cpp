/*
 * Keeps the game's reminders in a JSON file and shows each unshown one once it is due, through a
 * presenter process or in the game itself. The constructor loads the file, takes the openings left
 * in the inbox and reports the pending reminders; after that the caller drives the work by calling
 * ShowDue repeatedly. Presenters answer on reading threads that touch nothing but the Presenters
 * record, behind its mutex, and RecordPresenters carries those answers over to the reminders on
 * the main thread. Changes to the reminders go through Save and then TellSchedule.
 */
#include "platform/sdk/LocalNotifications.h"

#include "platform/device/ChildProcess.h"
#include "platform/files/DamagedFile.h"
#include "platform/files/JsonFields.h"
#include "platform/files/JsonFile.h"
#include "platform/log/Log.h"
#include "platform/prefs/AtomicFile.h"
#include "platform/prefs/UnreadableFiles.h"
#include "platform/sdk/NotificationInbox.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace engine::sdk {
namespace {

// Set by the constructor and cleared by the destructor of the same object, so it does not outlive
// the plug-in it points at.
NotificationsSdk* current = nullptr;

constexpr std::string_view Format = "velkar-reminders";
constexpr int Version = 1;
// A few reminders a year at most; the limits leave room and no more.
const JsonFile::Limits FileLimits{256u << 10, 6};
// Load refuses a longer list and SendNotification refuses to grow past it; GenerateNotificationId
// relies on it to find a free id.
constexpr std::size_t MaxReminders = 1000;
// Counted in bytes, so text outside ASCII reaches the limit with fewer characters.
constexpr std::size_t MaxTextBytes = 1024;
constexpr Clock::Ticks FirstBackOff = std::chrono::minutes(1);
// notify-send gives up on the session bus after 25 s; a presenter silent far longer has hung.
constexpr Clock::Ticks PresenterPatience = std::chrono::minutes(2);
// What a presenter says beyond its shown line goes to the log; this much of it per reminder.
constexpr std::size_t MaxPresenterLines = 8;

using Json = nlohmann::json;

// The text under `key` when it is one of at most MaxTextBytes.
const std::string* ShortText(const Json& j, const char* key) {
    const std::string* text = JsonFile::TextField(j, key);
    return text && text->size() <= MaxTextBytes ? text : nullptr;
}

// The reminder stored in `j`, or nothing when any part of it is not of its form.
std::optional<LocalNotifications::Reminder> ReminderFrom(const Json& j) {
    const std::optional<int64_t> id = JsonFile::IntegerField(j, "id");
    const std::optional<int64_t> dueTicks = JsonFile::IntegerField(j, "dueTicks");
    const std::optional<bool> shown = JsonFile::BoolField(j, "shown");
    const std::optional<bool> multiLine = JsonFile::BoolField(j, "multiLine");
    if (!id || !dueTicks || !shown || !multiLine) return std::nullopt;
    // The stored number is 64 bits wide; checking its range first keeps the cast to int below from
    // changing the id.
    if (*id < 1 || *id > std::numeric_limits<int>::max()) return std::nullopt;
    LocalNotifications::Reminder r;
    r.notification.id = static_cast<int>(*id);
    // All five texts are required: one that is missing or longer than MaxTextBytes rejects the
    // whole reminder.
    for (auto [key, target] : {std::pair{"title", &r.notification.title}, std::pair{"message", &r.notification.message},
                               std::pair{"callbackData", &r.notification.callbackData},
                               std::pair{"smallIcon", &r.notification.smallIcon},
                               std::pair{"largeIcon", &r.notification.largeIcon}}) {
        const std::string* text = ShortText(j, key);
        if (!text) return std::nullopt;
        *target = *text;
    }
    r.notification.multiLine = *multiLine;
    r.due = Clock::Instant(Clock::Ticks(*dueTicks));
    r.shown = *shown;
    // This field may be absent, which leaves scheduledAt empty; when it is there but is no
    // integer, the reminder is rejected.
    if (const Json* scheduled = JsonFile::Field(j, "scheduledTicks")) {
        const std::optional<int64_t> ticks = JsonFile::AsInteger(scheduled);
        if (!ticks) return std::nullopt;
        r.scheduledAt = Clock::Instant(Clock::Ticks(*ticks));
    }
    return r;
}

// Text from the file goes to a terminal: control characters are shown as '?', never sent.
std::string Printable(std::string text) {
    for (char& c : text) {
        // Plain char may be signed; without the cast the bytes of UTF-8 letters, 0x80 and up,
        // would be negative and become '?' too.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return text;
}

// Pads to two places for values from 0 up: 7 gives "07", 12 gives "12".
std::string TwoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

std::string LocalText(Clock::Instant moment) {
    const Clock::LocalDateTime t = Clock::ToLocal(moment);
    return std::to_string(t.year) + "-" + TwoDigits(t.month) + "-" + TwoDigits(t.day) + "T" + TwoDigits(t.hour) + ":" +
           TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

} // namespace

NotificationsSdk* Notifications() { return current; }

// What the presenters' reading threads hand to the main thread.
struct LocalNotifications::Presenters {
    // One presenter's answer, shared by its two callbacks and the list below. The callbacks may
    // hold it after RecordPresenters has taken it off the list; lines that come that late are not
    // logged.
    struct Said {
        int id = 0;
        bool decided = false; // the presenter said its reminder is up, or ended without saying so
        bool shown = false;
        std::vector<std::string> lines;
    };
    // Guards the list and the contents of its entries, which reading threads write while the main
    // thread looks.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::shared_ptr<Said>> said; // in the order the presenters were started
};

// Load has to run first, because it can switch readOnly on and the last step depends on that.
LocalNotifications::LocalNotifications(Config config)
    : config_(std::move(config)), presenters_(std::make_shared<Presenters>()) {
    Load();
    TakeInbox(true);
    // After an unreadable file the list is empty though the player may have reminders; telling it
    // would pass them off as gone.
    if (!config_.readOnly) TellSchedule();
    current = this;
}

LocalNotifications::~LocalNotifications() {
    // A plug-in made later may have taken the place, and then it stays installed.
    if (current == this) current = nullptr;
}

// Empty text passes, and so do bytes from 0x80 up, which the cast keeps from counting as control
// characters.
bool LocalNotifications::IsAcceptableCallback(std::string_view text) {
    return text.size() <= MaxCallbackBytes &&
           std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The first check that fails names the fault. The list and the next id are replaced only when the
// whole file holds, so otherwise the game starts with no reminders and ids from 1.
void LocalNotifications::Load() {
    if (config_.file.empty()) return;
    const JsonFile::JsonRead read = JsonFile::Read(config_.file, FileLimits);
    if (read.state == JsonFile::JsonRead::State::Missing) return;
    // A file in the way that cannot be read still shows an earlier run; a path that leads nowhere does not.
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // found, and the error_code form reports a failure without throwing.
    foundFile_ = std::filesystem::symlink_status(config_.file, ec).type() != std::filesystem::file_type::not_found;
    std::string fault;
    const Json& root = read.value;
    const std::string* format = JsonFile::TextField(root, "format");
    const std::optional<int64_t> next = JsonFile::IntegerField(root, "nextId");
    const Json* list = JsonFile::ArrayField(root, "reminders");
    if (!read.Good()) {
        fault = read.reason;
    } else if (!format || *format != Format) {
        fault = "is not a reminders file of this game";
    } else if (JsonFile::IntegerField(root, "version") != Version) {
        fault = "is of another version";
    } else if (!next || !list || list->size() > MaxReminders) {
        fault = "lacks its next identifier or its list of reminders";
    } else if (*next < 1 || *next > std::numeric_limits<int>::max()) {
        fault = "has a next identifier out of range";
    }
    if (fault.empty()) {
        // Collected apart from reminders_: if the fourth of ten entries is bad, the three before
        // it are dropped as well, never kept as half a list.
        std::vector<Reminder> reminders;
        for (const Json& j : *list) {
            std::optional<Reminder> r = ReminderFrom(j);
            if (!r) {
                fault = "holds a reminder that is not of its form";
                break;
            }
            reminders.push_back(std::move(*r));
        }
        if (fault.empty()) {
            reminders_ = std::move(reminders);
            nextId_ = static_cast<int>(*next);
            return;
        }
    }
    if (read.state == JsonFile::JsonRead::State::Unreadable && foundFile_) {
        UnreadableFiles::Report("Reminders file", config_.file, read.reason,
                                "no reminders are pending, and those scheduled meanwhile are not kept");
        // Only looks from now on: what the file holds may still be the player's reminders.
        config_.readOnly = true;
        return;
    }
    Log::Error("Reminders file " + config_.file + " " + fault + "; no reminders are pending");
    // An unreadable path that leads nowhere also arrives here; there is no file to set aside, so
    // it is only logged.
    if (!config_.readOnly && read.state != JsonFile::JsonRead::State::Unreadable) {
        if (const std::string aside = KeepDamagedFileAside(config_.file); !aside.empty()) {
            Log::Error("The damaged reminders file is kept as " + aside);
        }
    }
}

void LocalNotifications::Save() {
    if (config_.file.empty() || config_.readOnly) return;
    Json list = Json::array();
    for (const Reminder& r : reminders_) {
        // On loading, the due moment comes from dueTicks; dueUtc repeats it in readable form and
        // is not read back.
        Json entry{{"id", r.notification.id},
                        {"dueTicks", r.due.time_since_epoch().count()},
                        {"dueUtc", Clock::FormatUtc(r.due)},
                        {"title", r.notification.title},
                        {"message", r.notification.message},
                        {"callbackData", r.notification.callbackData},
                        {"smallIcon", r.notification.smallIcon},
                        {"largeIcon", r.notification.largeIcon},
                        {"multiLine", r.notification.multiLine},
                        {"shown", r.shown}};
        // Left out when unknown, so a reminder without this moment stays without it through load
        // and save.
        if (r.scheduledAt) entry["scheduledTicks"] = r.scheduledAt->time_since_epoch().count();
        list.push_back(std::move(entry));
    }
    const Json file{{"format", Format}, {"version", Version}, {"nextId", nextId_}, {"reminders", list}};
    // The failure goes to the caller: SendNotification takes its addition back, KeepShown logs it
    // and goes on.
    if (const std::string why = WriteFileAtomically(config_.file, file.dump(2) + "\n"); !why.empty()) {
        throw std::runtime_error("the reminders file " + config_.file + " cannot be written: " + why);
    }
}

int LocalNotifications::GenerateNotificationId() {
    // Past the largest id the count starts again from 1, passing over the ids still kept; with at
    // most MaxReminders kept, one of the next MaxReminders + 1 is free.
    auto inUse = [this](int id) {
        return std::any_of(reminders_.begin(), reminders_.end(), [id](const Reminder& r) { return r.notification.id == id; });
    };
    // With nextId_ at 7 and reminders 7 and 8 kept, this returns 9 and leaves nextId_ at 10.
    int id = nextId_;
    while (inUse(id)) id = id == std::numeric_limits<int>::max() ? 1 : id + 1;
    // Moving on at once gives two calls in a row different ids even when nothing is sent between
    // them. The new value reaches the file with the next Save.
    nextId_ = id == std::numeric_limits<int>::max() ? 1 : id + 1;
    return id;
}

void LocalNotifications::SendNotification(const Notification& notification, Clock::Ticks delay) {
    if (reminders_.size() >= MaxReminders) throw std::runtime_error("too many reminders are pending");
    if (notification.title.size() > MaxTextBytes || notification.message.size() > MaxTextBytes ||
        notification.callbackData.size() > MaxTextBytes) {
        throw std::runtime_error("a reminder's text is too long");
    }
    // Read once, so that the due moment lies exactly `delay` after the recorded scheduling moment.
    const Clock::Instant now = Clock::Now();
    // Added before saving because Save writes reminders_ itself; if that throws, the entry is
    // removed again and the caller sees the error with the list unchanged.
    reminders_.push_back({notification, now + delay, false, now});
    try {
        Save();
    } catch (...) {
        reminders_.pop_back();
        throw;
    }
    TellSchedule();
}

// Looks at every reminder, shown or not, and passes over those without a scheduling moment; with
// none left the result is empty.
std::optional<Clock::Instant> LocalNotifications::FirstScheduledAt() const {
    std::optional<Clock::Instant> first;
    for (const Reminder& r : reminders_) {
        if (r.scheduledAt && (!first || *r.scheduledAt < *first)) first = r.scheduledAt;
    }
    return first;
}

// Hands out the oldest opening first, one per call; openedWhileRunningCount_ is not lowered.
std::optional<std::string> LocalNotifications::TakeOpenedWhileRunning() {
    if (openedWhileRunning_.empty()) return std::nullopt;
    std::string opened = std::move(openedWhileRunning_.front());
    openedWhileRunning_.pop_front();
    return opened;
}

// At the start the first opening becomes the launch's own unless one was given already. With three
// in the inbox and no openedWith, one goes there and two are queued.
void LocalNotifications::TakeInbox(bool atStart) {
    if (config_.inboxDir.empty()) return;
    for (std::string& opened : NotificationInbox::Take(config_.inboxDir)) {
        if (atStart && !config_.openedWith) {
            Log::Info("A reminder was opened: " + Printable(opened));
            // Opened while no game held the folder: it is this launch's, as with --from-notification.
            config_.openedWith = std::move(opened);
        } else {
            OpenedWhileRunning(std::move(opened));
        }
    }
}

void LocalNotifications::OpenedWhileRunning(std::string callback) {
    Log::Info("A reminder was opened: " + Printable(callback));
    openedWhileRunning_.push_back(std::move(callback));
    ++openedWhileRunningCount_;
}

int LocalNotifications::ShowDue(Clock::Instant now) {
    // Comes before the loop so that a reminder just reported as up is not started again, and a
    // fresh failure already has its back-off.
    const int shown = RecordPresenters(now);
    TakeInbox(false);
    if (config_.showInGame && (config_.presenter.empty() || !ChildProcess::StartsPrograms())) {
        return shown + ShowInGame(now);
    }
    for (Reminder& r : reminders_) {
        if (r.shown || r.due > now) continue;
        // A reminder not tried before gets a default entry here, with no failures, and so starts
        // at once. Map entries stay in place, so the reference holds through the calls below.
        const Attempt& attempt = attempts_[r.notification.id];
        // Started at 12:00 and still silent at 12:02, a first attempt counts as failed and is due
        // again at 12:03.
        if (attempt.showing && now - attempt.startedAt >= PresenterPatience) {
            // A presenter that hangs (a notification service that never answers) does not hold its
            // reminder for good; should it still say the reminder is up, that is recorded.
            Log::Info("Reminder " + std::to_string(r.notification.id) + ": its presenter has not said whether it is up");
            Failed(r.notification.id, now);
            continue;
        }
        if (attempt.showing || (attempt.failures > 0 && now < attempt.retryAt)) continue;
        Start(r.notification.id, now);
    }
    return shown;
}

// Registers the answer record, then starts the process; either kind of failure, no presenter or no
// start, ends in Failed and its back-off.
void LocalNotifications::Start(int id, Clock::Instant now) {
    std::string why = config_.presenter.empty() ? "no presenter is set" : "";
    if (why.empty()) {
        std::vector<std::string> argv = config_.presenter;
        argv.push_back(std::to_string(id));
        auto said = std::make_shared<Presenters::Said>();
        said->id = id;
        // The callbacks hold the record by shared pointer and not through this object, since the
        // presenter may outlive the plug-in.
        std::shared_ptr<Presenters> presenters = presenters_;
        ChildProcess::Reading reading;
        // The presenter stays with its reminder until the player answers, after the game if need be.
        reading.awaited = false;
        // The first shown line settles the answer; other lines, a repeated shown line among them,
        // are kept for the log up to the limit.
        reading.onLine = [presenters, said](const std::string& line) {
            std::lock_guard lock(presenters->mutex);
            if (line == ShownLine && !said->decided) {
                said->shown = said->decided = true;
                presenters->changed.notify_all();
            } else if (said->lines.size() < MaxPresenterLines) {
                said->lines.push_back(line);
            }
        };
        // `shown` is left alone: an exit after the shown line changes nothing, while an exit
        // without it leaves a decided answer that counts as a failure.
        reading.onExit = [presenters, said](bool) {
            std::lock_guard lock(presenters->mutex);
            said->decided = true;
            presenters->changed.notify_all();
        };
        {
            std::lock_guard lock(presenters_->mutex);
            // Listed before the start, because a reading thread may answer before StartReading
            // returns.
            presenters_->said.push_back(said);
        }
        why = ChildProcess::StartReading(argv, std::move(reading));
        if (why.empty()) {
            attempts_[id].showing = true;
            attempts_[id].startedAt = now;
            return;
        }
        std::lock_guard lock(presenters_->mutex);
        // Entries are added on the main thread only, so the last one is still the one added above.
        presenters_->said.pop_back();
    }
    Log::Info("A reminder is due but its presenter cannot start (" + why + ")");
    Failed(id, now);
}

int LocalNotifications::ShowInGame(Clock::Instant now) {
    int shown = 0;
    for (Reminder& r : reminders_) {
        if (r.shown || r.due > now) continue;
        // The callback text is copied, so a tap does not depend on the reminder's place in the
        // vector; the weak pointer yields nothing once the plug-in is gone.
        std::function<void()> open = [self = std::weak_ptr<LocalNotifications*>(self_), callback = r.notification.callbackData] {
            if (const std::shared_ptr<LocalNotifications*> plugin = self.lock()) (*plugin)->OpenedWhileRunning(callback);
        };
        // One at a time: the next waits until the game can show it.
        if (!config_.showInGame(r.notification, std::move(open))) break;
        r.shown = true;
        ++shown;
        Log::Info("Reminder " + std::to_string(r.notification.id) + " is shown in the game");
    }
    // Saved once after the loop, however many were shown.
    if (shown > 0) KeepShown();
    return shown;
}

void LocalNotifications::Failed(int id, Clock::Instant now) {
    Attempt& attempt = attempts_[id];
    attempt.showing = false;
    ++attempt.failures;
    Clock::Ticks wait = FirstBackOff;
    // The first failure waits 1 minute, the second 2, the third 4; the seventh reaches 64 and is
    // cut to 60. Stopping at the limit also keeps a long run of failures from overflowing.
    for (int i = 1; i < attempt.failures && wait < LongestBackOff; ++i) wait *= 2;
    wait = std::min(wait, LongestBackOff);
    attempt.retryAt = now + wait;
    const std::string text = "A reminder is due but cannot be shown; it stays due and is tried again in " +
                             std::to_string(std::chrono::duration_cast<std::chrono::minutes>(wait).count()) +
                             " min (see the log)";
    // The terminal hears of it once; every later try goes to the log only.
    if (!toldCannotShow_) {
        Log::Warning(text);
        toldCannotShow_ = true;
    } else {
        Log::Info(text);
    }
}

int LocalNotifications::RecordPresenters(Clock::Instant now) {
    // Decided answers are copied out under the lock, so logging and saving below do not hold up
    // the reading threads. Undecided ones stay listed for a later call.
    std::vector<Presenters::Said> said;
    {
        std::lock_guard lock(presenters_->mutex);
        auto& all = presenters_->said;
        for (const auto& s : all) {
            if (s->decided) said.push_back(*s);
        }
        all.erase(std::remove_if(all.begin(), all.end(), [](const auto& s) { return s->decided; }), all.end());
    }
    int shown = 0;
    for (Presenters::Said& s : said) {
        for (const std::string& line : s.lines) Log::Info("Reminder " + std::to_string(s.id) + ": " + Printable(line));
        auto it = std::find_if(reminders_.begin(), reminders_.end(), [&s](const Reminder& r) { return r.notification.id == s.id; });
        if (it == reminders_.end()) continue;
        if (!s.shown) {
            Failed(s.id, now);
            continue;
        }
        // Drops the failures and the back-off along with the attempt.
        attempts_.erase(s.id);
        // After a presenter was given up as hung, a second one may report the same reminder; it is
        // counted once.
        if (!it->shown) {
            it->shown = true;
            ++shown;
        }
    }
    if (shown > 0) KeepShown();
    return shown;
}

// A failed save is not passed on, because the reminder is already on screen. It stays marked in
// memory, so this run does not repeat it, but a later run may.
void LocalNotifications::KeepShown() {
    try {
        Save();
    } catch (const std::exception& e) {
        Log::Error(std::string("Shown reminders may show again: ") + e.what());
    }
    TellSchedule();
}

// Passes the whole list each time, reminders already due included, and an empty one when nothing
// is left to show.
void LocalNotifications::TellSchedule() const {
    if (!config_.schedule) return;
    std::vector<std::pair<int, Clock::Instant>> pending;
    for (const Reminder& r : reminders_) {
        if (!r.shown) pending.emplace_back(r.notification.id, r.due);
    }
    config_.schedule(pending);
}

// True at once when no answer is outstanding, false when time runs out. It records nothing:
// RecordPresenters or ShowDue must follow to mark the reminders.
bool LocalNotifications::WaitWhileShowing(double seconds) {
    std::unique_lock lock(presenters_->mutex);
    return presenters_->changed.wait_for(lock, std::chrono::duration<double>(seconds), [this] {
        return std::all_of(presenters_->said.begin(), presenters_->said.end(), [](const auto& s) { return s->decided; });
    });
}

std::string LocalNotifications::Listing(Clock::Instant now) const {
    std::string out;
    for (const Reminder& r : reminders_) {
        // A reminder due exactly at `now` is listed as due, matching the test in ShowDue.
        const char* state = r.shown ? "shown" : (r.due <= now ? "due" : "pending");
        out += std::to_string(r.notification.id) + "  " + LocalText(r.due) + "  " + state + "  " +
               Printable(r.notification.callbackData) + "  " + Printable(r.notification.title) + "\n";
    }
    return out;
}

} // namespace engine::sdk
