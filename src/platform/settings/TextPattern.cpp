/*
 * Compiles a small regular-expression dialect and tests whether a whole text matches it. Compile
 * lets the Parser turn the pattern into a tree of nodes and byte sets, then the Emitter lays that
 * tree out as a flat list of steps ending in Done. Matches walks the text once, byte by byte,
 * keeping the set of steps that could be active, so it never backtracks. Nodes, sets and steps
 * refer to each other by index, which stays valid while their vectors grow. A pattern outside the
 * dialect or over a limit gives nullopt.
 */
#include "platform/settings/TextPattern.h"

#include <cctype>

namespace engine {
namespace {

using Step = TextPattern::Step;
using ByteSet = TextPattern::ByteSet;

constexpr std::size_t MaxPatternLength = 512;
constexpr int MaxNesting = 16;
constexpr int MaxRepeat = 1000;
// Counted repeats copy their body, so short patterns can ask for a lot: a{1000}{1000} would need a
// million steps and is refused once the list passes this size.
constexpr std::size_t MaxSteps = 20000;

// `set` indexes Parser::sets and matters only for Set. `kids` index Parser::nodes: the parts of a
// Concat, the choices of an Alt, or the single body of a Repeat, which alone uses `min` and `max`.
struct Node {
    enum class Kind { Set, Concat, Alt, Repeat, AtStart, AtEnd };
    Kind kind = Kind::Concat;
    int set = 0;
    std::vector<int> kids;
    int min = 0;
    int max = 0;  // -1: no limit
};

ByteSet Range(unsigned char lo, unsigned char hi) {
    ByteSet set;
    // The counter is wider than a byte, so the loop also ends when `hi` is 255.
    for (unsigned c = lo; c <= hi; ++c) set.Add(static_cast<unsigned char>(c));
    return set;
}

ByteSet Union(ByteSet a, const ByteSet& b) {
    for (int i = 0; i < 4; ++i) a.bits[i] |= b.bits[i];
    return a;
}

ByteSet Complement(ByteSet a) {
    for (auto& word : a.bits) word = ~word;
    return a;
}

ByteSet Digits() { return Range('0', '9'); }
ByteSet WordBytes() { return Union(Union(Range('a', 'z'), Range('A', 'Z')), Union(Digits(), Range('_', '_'))); }
ByteSet Spaces() {
    ByteSet set;
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) set.Add(c);
    return set;
}

// Builds the tree of a pattern. Recursion follows the groups, which are capped at MaxNesting.
class Parser {
public:
    explicit Parser(std::string_view pattern) : p_(pattern) {}

    // Alternation stops at a ')' it did not open, so a pattern such as "a)" leaves text over and
    // is refused by the position check. An empty pattern is good and matches only the empty text.
    bool Run(int& root) {
        root = Alternation();
        return !bad_ && at_ == p_.size();
    }

    std::vector<Node> nodes;
    std::vector<ByteSet> sets;

private:
    bool More() const { return at_ < p_.size(); }
    char Peek() const { return p_[at_]; }

    // Returns the index of the new node. Later calls may move the vector, so a reference into it
    // must not be kept across them.
    int Add(Node node) {
        nodes.push_back(std::move(node));
        return static_cast<int>(nodes.size()) - 1;
    }
    int AddSet(const ByteSet& set) {
        sets.push_back(set);
        Node node;
        node.kind = Node::Kind::Set;
        node.set = static_cast<int>(sets.size()) - 1;
        return Add(std::move(node));
    }
    // Marks the whole parse as bad. The -1 is not a usable index, so callers test bad_ before they
    // touch a node.
    int Fail() {
        bad_ = true;
        return -1;
    }

    // Each choice may be empty: "a|" matches "a" or nothing. A single choice is returned as it is,
    // without an Alt node around it.
    int Alternation() {
        Node alt;
        alt.kind = Node::Kind::Alt;
        alt.kids.push_back(Sequence());
        while (!bad_ && More() && Peek() == '|') {
            ++at_;
            alt.kids.push_back(Sequence());
        }
        if (bad_) return -1;
        return alt.kids.size() == 1 ? alt.kids.front() : Add(std::move(alt));
    }

    // Stops in front of '|' or ')' without consuming it, leaving it to Alternation or to the group
    // in Atom. Since it tests More() first, Repeated and Atom can rely on a byte being there.
    int Sequence() {
        Node seq;
        seq.kind = Node::Kind::Concat;
        while (!bad_ && More() && Peek() != '|' && Peek() != ')') seq.kids.push_back(Repeated());
        return bad_ ? -1 : Add(std::move(seq));
    }

    int Repeated() {
        int node = Atom();
        // Suffixes stack, each wrapping the node before it: a{2}{3} becomes a repeat of a repeat
        // and matches six a's.
        while (!bad_ && More()) {
            int min = 0;
            int max = 0;
            const char c = Peek();
            if (c == '*') {
                max = -1;
            } else if (c == '+') {
                min = 1;
                max = -1;
            } else if (c == '?') {
                max = 1;
            } else if (c != '{') {
                break;
            }
            if (c != '{') {
                ++at_;
            } else if (!Counts(min, max)) {
                return Fail();
            }
            if (More() && Peek() == '?') ++at_;  // lazy or greedy decide nothing for a whole-text match
            // A bare anchor reads no byte, so repeating it is refused: "^*" fails to compile.
            const Node::Kind kind = nodes[node].kind;
            if (kind == Node::Kind::AtStart || kind == Node::Kind::AtEnd) return Fail();
            Node repeat;
            repeat.kind = Node::Kind::Repeat;
            repeat.kids.push_back(node);
            repeat.min = min;
            repeat.max = max;
            node = Add(std::move(repeat));
        }
        return node;
    }

    bool Number(int& out) {
        const std::size_t start = at_;
        out = 0;
        while (More() && std::isdigit(static_cast<unsigned char>(Peek()))) {
            out = out * 10 + (Peek() - '0');
            // Checked after each digit, so `out` is at most 1000 before the next one and 10009
            // after it, and cannot overflow an int.
            if (out > MaxRepeat) return false;
            ++at_;
        }
        return at_ > start;
    }

    // {n}, {n,} or {n,m}, from the '{' to just past the '}'.
    bool Counts(int& min, int& max) {
        ++at_;
        if (!Number(min)) return false;
        // Covers {n}, where both bounds are the same. A comma then replaces the upper one: {2,}
        // gives -1 for no limit, {2,5} gives 5, and {5,2} is refused.
        max = min;
        if (More() && Peek() == ',') {
            ++at_;
            if (More() && Peek() == '}') {
                max = -1;
            } else if (!Number(max) || max < min) {
                return false;
            }
        }
        if (!More() || Peek() != '}') return false;
        ++at_;
        return true;
    }

    // The byte or class an escape stands for; false for escapes outside the supported forms.
    bool Escape(ByteSet& set, bool& isClass) {
        if (!More()) return false;
        const auto c = static_cast<unsigned char>(p_[at_++]);
        // `isClass` tells Class whether the escape may begin or end a range: \t is one byte and
        // may, \d is many and may not.
        isClass = true;
        switch (c) {
        case 'd': set = Digits(); return true;
        case 'D': set = Complement(Digits()); return true;
        case 'w': set = WordBytes(); return true;
        case 'W': set = Complement(WordBytes()); return true;
        case 's': set = Spaces(); return true;
        case 'S': set = Complement(Spaces()); return true;
        default: break;
        }
        isClass = false;
        unsigned char literal = c;
        switch (c) {
        case 'n': literal = '\n'; break;
        case 't': literal = '\t'; break;
        case 'r': literal = '\r'; break;
        case 'f': literal = '\f'; break;
        case 'v': literal = '\v'; break;
        case '0': literal = '\0'; break;
        default:
            // Letters and digits without a meaning here are refused instead of being taken
            // literally, so \b and \1 fail to compile. Punctuation stands for itself, as in \. for
            // a dot.
            if (std::isalnum(c)) return false;  // back references, word boundaries, code points
        }
        set = ByteSet{};
        set.Add(literal);
        return true;
    }

    int Class() {
        ++at_;
        bool negated = false;
        if (More() && Peek() == '^') {
            negated = true;
            ++at_;
        }
        ByteSet set;
        // A ']' right after the opening ends the class at once: [] matches no byte and [^] matches
        // any, line breaks included.
        while (true) {
            if (!More()) return Fail();
            if (Peek() == ']') break;
            ByteSet item;
            bool isClass = false;
            if (Peek() == '\\') {
                ++at_;
                if (!Escape(item, isClass)) return Fail();
            } else {
                item.Add(static_cast<unsigned char>(p_[at_++]));
            }
            // A '-' makes a range only between two single bytes. Before the closing ']' or after a
            // class such as \d it is an ordinary byte, so [a-] holds 'a' and '-'.
            if (!isClass && at_ + 1 < p_.size() && Peek() == '-' && p_[at_ + 1] != ']') {
                ++at_;
                // `item` holds exactly one byte at this point, so counting up from 0 must find it;
                // the same goes for `end` below. In [a-f] this gives 97 and 102, and Range fills
                // in the bytes between.
                unsigned char lo = 0;
                while (!item.Has(lo)) ++lo;
                ByteSet end;
                bool endIsClass = false;
                if (Peek() == '\\') {
                    ++at_;
                    if (!Escape(end, endIsClass) || endIsClass) return Fail();
                } else {
                    end.Add(static_cast<unsigned char>(p_[at_++]));
                }
                unsigned char hi = 0;
                while (!end.Has(hi)) ++hi;
                if (hi < lo) return Fail();
                item = Range(lo, hi);
            }
            set = Union(set, item);
        }
        ++at_;
        return AddSet(negated ? Complement(set) : set);
    }

    int Atom() {
        const char c = Peek();
        switch (c) {
        case '(': {
            // Counts the groups open at the moment, not all groups: a 17th level is refused, but
            // any number may stand side by side. A failed parse is never resumed, so the early
            // returns need not restore it.
            if (++depth_ > MaxNesting) return Fail();
            ++at_;
            if (More() && Peek() == '?') {
                if (at_ + 1 >= p_.size() || p_[at_ + 1] != ':') return Fail();  // look-arounds
                at_ += 2;
            }
            const int inner = Alternation();
            if (bad_ || !More() || Peek() != ')') return Fail();
            ++at_;
            --depth_;
            return inner;
        }
        case '[': return Class();
        case '.': {
            // Matches one byte other than a line end. Text is read by bytes, so a character that
            // takes two bytes in UTF-8 needs two dots.
            ++at_;
            ByteSet lineEnds;
            lineEnds.Add('\n');
            lineEnds.Add('\r');
            return AddSet(Complement(lineEnds));
        }
        case '^':
        case '$': {
            ++at_;
            Node anchor;
            anchor.kind = c == '^' ? Node::Kind::AtStart : Node::Kind::AtEnd;
            return Add(std::move(anchor));
        }
        case '\\': {
            ++at_;
            ByteSet set;
            bool isClass = false;
            if (!Escape(set, isClass)) return Fail();
            return AddSet(set);
        }
        case '*':
        case '+':
        case '?':
        case '{': return Fail();  // nothing to repeat
        default: {
            ++at_;
            ByteSet set;
            set.Add(static_cast<unsigned char>(c));
            return AddSet(set);
        }
        }
    }

    std::string_view p_;
    std::size_t at_ = 0;
    int depth_ = 0;
    bool bad_ = false;
};

// Lays the tree out as steps for the matcher. Recursion follows the tree, whose depth the parser
// and the pattern length bound.
class Emitter {
public:
    Emitter(const std::vector<Node>& nodes, std::vector<Step>& steps) : nodes_(nodes), steps_(steps) {}

    // Appends the steps of one node so that control enters at the first of them and leaves by
    // running on to whatever is emitted next. Concat and counted repeats depend on this, as they
    // simply put parts one after another.
    bool Emit(int index) {
        if (steps_.size() > MaxSteps) return false;
        const Node& node = nodes_[index];
        switch (node.kind) {
        case Node::Kind::Set: Push({Step::Op::Byte, 0, 0, node.set}); return true;
        case Node::Kind::AtStart: Push({Step::Op::AtStart, 0, 0, 0}); return true;
        case Node::Kind::AtEnd: Push({Step::Op::AtEnd, 0, 0, 0}); return true;
        case Node::Kind::Concat:
            for (int kid : node.kids) {
                if (!Emit(kid)) return false;
            }
            return true;
        // Each choice but the last gets a Split before it and a Jump after it. a|b becomes 0 Split
        // to 1 or 3, 1 byte a, 2 Jump to 4, 3 byte b, with 4 being whatever follows.
        case Node::Kind::Alt: {
            std::vector<int> jumps;
            for (std::size_t k = 0; k + 1 < node.kids.size(); ++k) {
                const int split = Push({Step::Op::Split, 0, 0, 0});
                steps_[split].next = split + 1;
                if (!Emit(node.kids[k])) return false;
                jumps.push_back(Push({Step::Op::Jump, 0, 0, 0}));
                steps_[split].other = Here();
            }
            if (!Emit(node.kids.back())) return false;
            for (int jump : jumps) steps_[jump].next = Here();
            return true;
        }
        case Node::Kind::Repeat: {
            // The required copies come first, so a{3} is three copies of the body and {0} leaves
            // no steps at all.
            for (int i = 0; i < node.min; ++i) {
                if (!Emit(node.kids.front())) return false;
            }
            // An open end becomes a loop: a* is 0 Split to 1 or 3, 1 byte a, 2 Jump to 0. For a+
            // one required copy stands before it.
            if (node.max < 0) {
                const int loop = Push({Step::Op::Split, 0, 0, 0});
                steps_[loop].next = loop + 1;
                if (!Emit(node.kids.front())) return false;
                Push({Step::Op::Jump, loop, 0, 0});
                steps_[loop].other = Here();
                return true;
            }
            // Each optional copy sits behind a Split that can leave for the end. a{2,4} gives
            // bytes at 0 and 1, Split 2 to 3 or 6, byte 3, Split 4 to 5 or 6, and byte 5.
            std::vector<int> skips;
            for (int i = node.min; i < node.max; ++i) {
                const int split = Push({Step::Op::Split, 0, 0, 0});
                steps_[split].next = split + 1;
                skips.push_back(split);
                if (!Emit(node.kids.front())) return false;
            }
            for (int split : skips) steps_[split].other = Here();
            return true;
        }
        }
        return false;
    }

private:
    int Here() const { return static_cast<int>(steps_.size()); }
    int Push(Step step) {
        steps_.push_back(step);
        return Here() - 1;
    }

    const std::vector<Node>& nodes_;
    std::vector<Step>& steps_;
};

} // namespace

std::optional<TextPattern> TextPattern::Compile(std::string_view pattern) {
    if (pattern.size() > MaxPatternLength) return std::nullopt;
    Parser parser(pattern);
    int root = -1;
    if (!parser.Run(root)) return std::nullopt;
    TextPattern compiled;
    Emitter emitter(parser.nodes, compiled.steps_);
    // Emit tests the size only on entry, so steps pushed after its last call are caught by the
    // second test.
    if (!emitter.Emit(root) || compiled.steps_.size() > MaxSteps) return std::nullopt;
    // Splits and jumps at the end of the pattern point one past the last emitted step; Done fills
    // that place, so every target is a real step.
    compiled.steps_.push_back({Step::Op::Done, 0, 0, 0});
    compiled.sets_ = std::move(parser.sets);
    return compiled;
}

bool TextPattern::Matches(std::string_view text) const {
    // Holds the generation in which each step was last visited. Raising `generation` clears all
    // marks at once; it goes up before the first follow because the zeros here would otherwise
    // count as visited.
    std::vector<uint32_t> seen(steps_.size(), 0);
    uint32_t generation = 0;
    std::vector<int> pending;
    // Every step reachable from `start` without reading a byte, as of position `at`, goes to `list`.
    auto follow = [&](std::vector<int>& list, int start, std::size_t at) {
        pending.push_back(start);
        while (!pending.empty()) {
            const int pc = pending.back();
            pending.pop_back();
            // Visits a step once per text position. This ends loops whose body can match nothing,
            // as in (a*)*, and keeps the lists free of duplicates.
            if (seen[pc] == generation) continue;
            seen[pc] = generation;
            const Step& step = steps_[pc];
            switch (step.op) {
            case Step::Op::Jump: pending.push_back(step.next); break;
            case Step::Op::Split:
                pending.push_back(step.other);
                pending.push_back(step.next);
                break;
            case Step::Op::AtStart:
                // An anchor lets control through or drops it, without reading a byte. As the match
                // covers the whole text, ^a$ accepts the same texts as a, and a$b accepts none.
                if (at == 0) pending.push_back(pc + 1);
                break;
            case Step::Op::AtEnd:
                if (at == text.size()) pending.push_back(pc + 1);
                break;
            case Step::Op::Byte:
            case Step::Op::Done: list.push_back(pc); break;
            }
        }
    };

    std::vector<int> current;
    std::vector<int> next;
    ++generation;
    follow(current, 0, 0);
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        ++generation;
        next.clear();
        // Done steps in `current` are dropped here, since a byte is still left to read: the
        // pattern a fails on "ab". The position handed on is the one after that byte, so AtEnd can
        // pass after the last one.
        for (int pc : current) {
            const Step& step = steps_[pc];
            if (step.op == Step::Op::Byte && sets_[step.set].Has(c)) follow(next, pc + 1, at + 1);
        }
        current.swap(next);
        if (current.empty()) return false;
    }
    // An empty text skips the loop above and is decided by the steps reached at position 0, so a*
    // accepts it and a+ does not.
    for (int pc : current) {
        if (steps_[pc].op == Step::Op::Done) return true;
    }
    return false;
}

} // namespace engine
