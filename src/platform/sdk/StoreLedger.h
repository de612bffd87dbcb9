#pragma once
#include <string>
#include <vector>

namespace engine::sdk {

// The local store's own record of the purchases it still owes the game: a purchase is written here
// (durably) before it is delivered and leaves only when the game has answered it complete, so one
// interrupted by a crash or a quit is delivered again at the next start.
//   {"format":"velkar-store-ledger","version":1,"owed":[{"transaction":…,"product":…}],"checksum":…}
// The checksum (SHA-256 of the "owed" list as written) tells a damaged file from a good one. One
// thread at a time.
class StoreLedger {
public:
    struct Entry {
        std::string transaction;
        std::string product;
        bool operator==(const Entry&) const = default;
    };

    explicit StoreLedger(std::string path) : path_(std::move(path)) {}

    // Reads the file. A missing one is an empty ledger. A damaged or unknown one is kept aside under
    // a name of its own and reported, and the ledger starts empty: nothing it held can be proved
    // owed. One that cannot be read is reported to UnreadableFiles and left as it is: the ledger
    // starts empty and records nothing, so no purchase can be made. False in those cases.
    bool Load();
    // Records a new owed purchase and saves; false (after an error line) when it could not be
    // saved, the purchase is then not recorded.
    bool AddOwed(Entry entry);
    // Forgets a purchase the game has completed and saves; an unknown transaction changes nothing.
    // False when the save failed (it is then delivered again at the next start).
    bool Complete(const std::string& transaction);

    const std::vector<Entry>& Owed() const { return owed_; }
    const std::string& Path() const { return path_; }
    // Where the last damaged file was kept; empty when none was.
    const std::string& KeptAside() const { return keptAside_; }

    static constexpr std::size_t MaxEntries = 1000;

private:
    bool Save();
    void SetAside(const std::string& reason);

    std::string path_;
    std::vector<Entry> owed_;
    std::string keptAside_;
    bool writable_ = true;
    std::string blocked_; // why it is not written, while it is not
};

} // namespace engine::sdk
