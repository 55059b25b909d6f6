// Private to the platform: what one SDL window shares among the drawing
// devices on it (its frame, WindowFrame.h), found by window. Each part is
// held by the devices on its window and goes with the last of them.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace mapgame {

// TPart is made from its window: TPart(SDL_Window*).
template <typename TPart> class TPerWindow {
public:
    // The part the devices on Window hold, else a new one.
    std::shared_ptr<TPart> ForWindow(SDL_Window* Window) {
        FParts.erase(std::remove_if(FParts.begin(), FParts.end(),
                                    [](const auto& Entry) { return Entry.second.expired(); }),
                     FParts.end());
        for (const auto& Entry : FParts)
            if (Entry.first == Window)
                if (auto Held = Entry.second.lock()) return Held;
        auto Made = std::make_shared<TPart>(Window);
        FParts.emplace_back(Window, Made);
        return Made;
    }
    // Some device on Window holds its part.
    bool Held(SDL_Window* Window) const {
        for (const auto& Entry : FParts)
            if (Entry.first == Window && !Entry.second.expired()) return true;
        return false;
    }

private:
    std::vector<std::pair<SDL_Window*, std::weak_ptr<TPart>>> FParts;
};

} // namespace mapgame
