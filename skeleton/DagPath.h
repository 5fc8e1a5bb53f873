// DagPath: reads a name that holds "|" as a DAG path: components separated by "|", a leading "|"
// anchoring the path at the top of the hierarchy, the last component the wanted node's own name.
#pragma once
#include <string_view>

template <class Char>
class DagPath {
public:
    using View = std::basic_string_view<Char>;

    // Whether name is a path rather than a whole name.
    static bool IsPath(View name) { return name.find(Char('|')) != View::npos; }

    explicit DagPath(View path) : rest_(path) {
        anchored_ = !rest_.empty() && rest_.front() == Char('|');
        if (anchored_) rest_.remove_prefix(1);
    }

    // A path that starts with "|" names a node at the top; one that does not may start anywhere.
    bool Anchored() const { return anchored_; }

    // The next component, first to last; false when none is left. A path with an empty component
    // ("a||b", "a|", "|") names no node: it answers false there and Valid() turns false.
    bool Next(View* component) {
        if (done_) return false;
        const size_t bar = rest_.find(Char('|'));
        *component = rest_.substr(0, bar);
        if (bar == View::npos) {
            done_ = true;
        } else {
            rest_.remove_prefix(bar + 1);
        }
        if (component->empty()) {
            valid_ = false;
            done_ = true;
            return false;
        }
        return true;
    }

    bool Valid() const { return valid_; }

private:
    View rest_;
    bool anchored_ = false;
    bool done_ = false;
    bool valid_ = true;
};
