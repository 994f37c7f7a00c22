/*
 * Lets a test decide what the keychain's read, write and remove report, and when. The three wrap
 * their work in a closure for one private runner, which calls it at once or, while `deferred` is
 * set, queues it for answerAll(). `available` and `stored` are looked at inside the closure, so a
 * held call goes by their values when it is answered, not when it was made.
 */
#pragma once
// A scripted keychain: present or not, answering at once or when told.

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "lobby/SecretStore.h"

namespace zarn::testing {

class FakeKeychain final : public lobby::KeychainBackend {
public:
    void read(std::function<void(Result, std::string)> done) override {
        run([this, done] {
            if (!available) {
                done(Result::Unavailable, {});
            } else if (stored) {
                done(Result::Ok, *stored);
            } else {
                done(Result::NotFound, {});
            }
        });
    }
    void write(std::string value, std::function<void(Result)> done) override {
        // Counted when the call is made, so a write still held back or answered Unavailable counts
        // too.
        ++writes;
        run([this, value, done] {
            if (available) {
                stored = value;
            }
            done(available ? Result::Ok : Result::Unavailable);
        });
    }
    void remove(std::function<void(Result)> done) override {
        run([this, done] {
            // Noted before the reset, which would make an entry just removed look like one that
            // never existed.
            const bool had = stored.has_value();
            if (available) {
                stored.reset();
            }
            done(!available ? Result::Unavailable : had ? Result::Ok : Result::NotFound);
        });
    }

    /// Answers the calls held back while `deferred`, in the order they were made.
    void answerAll() {
        while (!held.empty()) {
            // Taken off the queue before it runs: a callback may make another deferred call, which
            // then joins the end and is answered by this same loop.
            auto next = std::move(held.front());
            held.pop_front();
            next();
        }
    }

    bool available = true;
    bool deferred = false;
    std::optional<std::string> stored;
    int writes = 0;

private:
    void run(std::function<void()> call) {
        if (deferred) {
            held.push_back(std::move(call));
        } else {
            call();
        }
    }
    std::deque<std::function<void()>> held;
};

}  // namespace zarn::testing
