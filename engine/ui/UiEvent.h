#pragma once
// UiEvent: the listener list behind a button's click and a slider's value
// change. Scene builders bind the authored handlers with AddListener; code may
// remove one listener by its id, remove all of them, or replace the whole event
// by assigning a new one (`button->onClick = UiEvent<>{};`).
//
// Invoke calls the listeners present when it starts, in the order they were
// added. A listener may add, remove or replace listeners (even replace the
// event it is running from): the change takes effect from the next Invoke.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

// Identifies one listener of one event; 0 is never issued.
using ListenerId = uint32_t;

template <typename... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    ListenerId AddListener(Listener listener) {
        if (!listener) return 0;
        const ListenerId id = ++lastId_;
        Mutable().push_back({id, std::make_shared<Listener>(std::move(listener))});
        return id;
    }
    // Returns whether a listener with this id was found and removed.
    bool RemoveListener(ListenerId id) {
        if (!entries_) return false;
        auto& list = Mutable();
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->id == id) { list.erase(it); return true; }
        return false;
    }
    void RemoveAllListeners() { entries_.reset(); }
    int listenerCount() const { return entries_ ? static_cast<int>(entries_->size()) : 0; }

    void Invoke(Args... args) const {
        // Hold the list as it is now: listeners that change this event (or
        // replace it wholesale) write a fresh copy and leave this one intact.
        const std::shared_ptr<const std::vector<Entry>> snapshot = entries_;
        if (!snapshot) return;
        for (const Entry& entry : *snapshot) (*entry.call)(args...);
    }

private:
    struct Entry {
        ListenerId id = 0;
        std::shared_ptr<Listener> call;
    };

    // Copy on write: an Invoke in progress keeps the list it started with.
    std::vector<Entry>& Mutable() {
        if (!entries_) entries_ = std::make_shared<std::vector<Entry>>();
        else if (entries_.use_count() > 1) entries_ = std::make_shared<std::vector<Entry>>(*entries_);
        return *entries_;
    }

    std::shared_ptr<std::vector<Entry>> entries_;
    ListenerId lastId_ = 0;
};

}  // namespace eng
