/*
 * Keeps the list of purchases still owed to the game in a JSON file, and refuses a file whose
 * content does not pass every check. Load belongs first, since a Save before it would replace the
 * file with whatever owed_ holds. It has Check test what was read and takes the entries over only
 * when all of them pass. AddOwed and Complete then change owed_ and write the whole list through
 * Save, undoing the change when the write fails. While the file must not be overwritten, writable_
 * is false and blocked_ holds the reason for Save's error line.
 */
#include "platform/sdk/StoreLedger.h"

#include "platform/device/Sha256.h"
#include "platform/files/DamagedFile.h"
#include "platform/files/JsonFields.h"
#include "platform/files/JsonFile.h"
#include "platform/log/Log.h"
#include "platform/prefs/AtomicFile.h"
#include "platform/prefs/UnreadableFiles.h"
#include "platform/settings/TextPattern.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace engine::sdk {
namespace {

constexpr const char* Format = "velkar-store-ledger";
// Check accepts exactly this number, so raising it makes Load set aside the ledgers already on
// disk.
constexpr int Version = 1;

// Save hashes the compact dump of this list, while the file itself is indented. Check dumps the
// parsed list compactly again and gets the same text, because nlohmann::json keeps object keys
// sorted; spacing in the file therefore does not affect the checksum.
nlohmann::json ToJson(const std::vector<StoreLedger::Entry>& owed) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& e : owed) list.push_back({{"transaction", e.transaction}, {"product", e.product}});
    return list;
}

// Short texts of a few kinds of characters; the length is checked before the pattern looks.
const std::string* ValidText(const std::string* text, const TextPattern& form, std::size_t maxLength) {
    // A null text gives null, so Check can pass a field lookup straight in.
    return text && !text->empty() && text->size() <= maxLength && form.Matches(*text) ? text : nullptr;
}

// The entries of a well-formed ledger, or why it is not one.
std::string Check(const nlohmann::json& file, std::vector<StoreLedger::Entry>& out) {
    // Format and version come before the checksum, so a file of another kind or version is
    // reported as that and not as damaged.
    if (const std::string* format = JsonFile::TextField(file, "format"); !format || *format != Format) {
        return "it is not a store ledger";
    }
    const std::optional<int64_t> version = JsonFile::IntegerField(file, "version");
    if (!version) return "it has no version";
    if (*version != Version) return "it is of another version";
    const nlohmann::json* owed = JsonFile::ArrayField(file, "owed");
    if (!owed) return "it has no list of owed purchases";
    // Exactly 1000 entries still pass, in step with AddOwed, which refuses the 1001st.
    if (owed->size() > StoreLedger::MaxEntries) return "it lists more purchases than a ledger can hold";
    if (const std::string* checksum = JsonFile::TextField(file, "checksum"); !checksum || *checksum != Sha256Hex(owed->dump())) {
        return "its checksum does not match what it lists";
    }
    static const TextPattern transactionForm = *TextPattern::Compile("^[A-Za-z0-9-]+$");
    static const TextPattern productForm = *TextPattern::Compile("^[A-Za-z0-9_.]+$");
    std::set<std::string> seen;
    for (const nlohmann::json& entry : *owed) {
        const std::string* transaction = ValidText(JsonFile::TextField(entry, "transaction"), transactionForm, 64);
        const std::string* product = ValidText(JsonFile::TextField(entry, "product"), productForm, 128);
        if (!transaction || !product) return "an owed purchase in it is malformed";
        StoreLedger::Entry e{*transaction, *product};
        // Complete erases one entry per transaction, so a duplicate would stay owed after the game
        // had completed it.
        if (!seen.insert(e.transaction).second) return "it lists one transaction twice";
        // Entries gathered before a later fault stay in `out`; Load passes a local vector and
        // drops it in that case.
        out.push_back(std::move(e));
    }
    return {};
}

} // namespace

bool StoreLedger::Load() {
    owed_.clear();
    // The cap is 262,144 bytes. An indented entry with the longest texts Check allows (64 and 128)
    // takes about 240 bytes, so a full ledger of 1000 stays just below it; raise the cap along
    // with MaxEntries.
    const JsonFile::JsonRead read = JsonFile::Read(path_, JsonFile::Limits{256u << 10, 8});
    if (read.state == JsonFile::JsonRead::State::Missing) return true;
    if (read.state == JsonFile::JsonRead::State::Unreadable && UnreadableFiles::StandsThere(path_)) {
        // It may still list purchases the player paid for; a later run that can read it delivers them.
        writable_ = false;
        blocked_ = "it cannot be read";
        UnreadableFiles::Report("The store ledger", path_, read.reason, "no purchase can be made meanwhile");
        return false;
    }
    if (!read.Good()) {
        SetAside(read.reason);
        return false;
    }
    std::vector<Entry> entries;
    if (const std::string problem = Check(read.value, entries); !problem.empty()) {
        SetAside(problem);
        return false;
    }
    owed_ = std::move(entries);
    return true;
}

void StoreLedger::SetAside(const std::string& reason) {
    keptAside_ = KeepDamagedFileAside(path_);
    if (keptAside_.empty()) {
        // Saving now would destroy the only copy of what it held.
        writable_ = false;
        blocked_ = "its damaged copy is in the way";
        Log::Error("The store ledger " + path_ + " cannot be used: " + reason +
                   ". It could not be kept aside, so the store records no purchase until it is moved");
        return;
    }
    Log::Error("The store ledger " + path_ + " cannot be used: " + reason + ". It was kept as " + keptAside_ +
               "; the store delivers nothing it held");
}

bool StoreLedger::AddOwed(Entry entry) {
    if (owed_.size() >= MaxEntries) {
        Log::Error("The store ledger " + path_ + " is full; the purchase is not made");
        return false;
    }
    // Save writes owed_ as it stands, so the entry has to be in the list first and is taken off
    // again when the write fails.
    owed_.push_back(std::move(entry));
    if (Save()) return true;
    owed_.pop_back();
    return false;
}

bool StoreLedger::Complete(const std::string& transaction) {
    const auto found =
        std::find_if(owed_.begin(), owed_.end(), [&](const Entry& e) { return e.transaction == transaction; });
    // Nothing to write for an id that is not owed, so completing the same one twice succeeds.
    if (found == owed_.end()) return true;
    // Copied because erase destroys the entry. After a failed save it returns at the end, so the
    // order can change: A, B, C becomes B, C, A when completing A fails.
    const Entry removed = *found;
    owed_.erase(found);
    if (Save()) return true;
    // Still owed on the disk, so it is delivered again at the next start; kept owed here too.
    owed_.push_back(removed);
    return false;
}

bool StoreLedger::Save() {
    if (!writable_) {
        Log::Error("The store ledger " + path_ + " is not written while " + blocked_);
        return false;
    }
    const nlohmann::json owed = ToJson(owed_);
    const nlohmann::json file = {
        {"format", Format}, {"version", Version}, {"owed", owed}, {"checksum", Sha256Hex(owed.dump())}};
    const std::string error = WriteFileAtomically(path_, file.dump(1) + "\n");
    if (error.empty()) return true;
    Log::Error("The store ledger " + path_ + " could not be saved: " + error);
    return false;
}

} // namespace engine::sdk
