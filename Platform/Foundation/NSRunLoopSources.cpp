// What wakes the run loop besides its timers: blocks posted from any thread (through an eventfd that
// poll(2) watches) and file-descriptor sources.
#include "Platform/Foundation/NSRunLoop.h"

#include <poll.h>
#include <unistd.h>

#include "Platform/Foundation/NSRunLoopPrivate.h"

bool NSRunLoop::State::runPostedBlocks() {
    std::deque<std::function<void()>> blocks;
    {
        std::lock_guard lock(mutex);
        blocks.swap(posted);
    }
    for (auto& block : blocks) block();
    return !blocks.empty();
}

bool NSRunLoop::State::hasPostedBlocks() {
    std::lock_guard lock(mutex);
    return !posted.empty();
}

void NSRunLoop::State::pollSources(int timeoutMilliseconds, bool wakeable) {
    // The lists of the last poll are reused, so that a pass allocates nothing; a handler that runs a pass
    // of its own meanwhile starts from new ones.
    std::vector<pollfd> fds = std::move(spareFds);
    std::vector<int> tokens = std::move(spareTokens);
    fds.clear();
    tokens.clear();
    {
        std::lock_guard lock(mutex);
        if (wakeable) {
            fds.push_back({wakeFd, POLLIN, 0});
            tokens.push_back(0);  // no source's: their tokens start at 1
        }
        for (const auto& [token, source] : sources) {
            fds.push_back({source.fd, source.events, 0});
            tokens.push_back(token);
        }
    }
    if (!fds.empty() && ::poll(fds.data(), fds.size(), timeoutMilliseconds) > 0) {
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            if (tokens[i] == 0) {
                uint64_t count;
                while (::read(wakeFd, &count, sizeof count) > 0) {
                }
                continue;
            }
            FileDescriptorHandler handler;
            {
                std::lock_guard lock(mutex);
                auto it = sources.find(tokens[i]);
                if (it == sources.end()) continue;  // removed by an earlier handler
                handler = it->second.handler;
            }
            handler(fds[i].revents);
        }
    }
    spareFds = std::move(fds);
    spareTokens = std::move(tokens);
}

void NSRunLoop::State::wake() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
}

void NSRunLoop::performBlock(std::function<void()> block) {
    if (!block) return;
    {
        std::lock_guard lock(state_->mutex);
        state_->posted.push_back(std::move(block));
    }
    // After the push: a loop that set `sleeping` before this looked at the queue either saw the block or
    // is woken now.
    if (state_->sleeping) state_->wake();
}

int NSRunLoop::addFileDescriptorSource(int fd, short events, FileDescriptorHandler handler) {
    std::lock_guard lock(state_->mutex);
    int token = state_->nextSourceToken++;
    state_->sources[token] = {fd, events, std::move(handler)};
    return token;
}

void NSRunLoop::removeFileDescriptorSource(int token) {
    FileDescriptorHandler released;
    {
        std::lock_guard lock(state_->mutex);
        auto it = state_->sources.find(token);
        if (it == state_->sources.end()) return;
        released = std::move(it->second.handler);
        state_->sources.erase(it);
    }
}
