// The peer for the whole-program scrolling figures: the usual SFML tile map.
// The main form's map (40 x 40 cells of 32 x 32 pixels, values 0 to 3, a
// 16 x 16 picture at each cell's top-left corner, black elsewhere, bounded
// scrolling), drawn each frame as one vertex array of the visible cells from
// one texture, with the frame rate limited to 60 and one cell per frame
// while an arrow key is held.
//
// Usage: sfml_peer ASSETS_DIR [WIDTH HEIGHT]
#include <SFML/Graphics.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: sfml_peer ASSETS_DIR [WIDTH HEIGHT]\n");
        return 2;
    }
    const unsigned Width = argc > 3 ? static_cast<unsigned>(std::atoi(argv[2])) : 536;
    const unsigned Height = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 348;
    constexpr int kMap = 40, kCell = 32, kPicture = 16, kKinds = 4;

    sf::Image Sheet;
    Sheet.create(kPicture * kKinds, kPicture, sf::Color::Black);
    for (int K = 0; K < kKinds; ++K) {
        sf::Image Picture;
        std::string Path = std::string(argv[1]) + "/" + std::to_string(K) + ".bmp";
        if (!Picture.loadFromFile(Path)) return 1;
        Sheet.copy(Picture, static_cast<unsigned>(K * kPicture), 0);
    }
    sf::Texture Texture;
    if (!Texture.loadFromImage(Sheet)) return 1;

    std::mt19937 Random(12345);
    std::uniform_int_distribution<int> Value(0, kKinds - 1);
    std::vector<int> Cells(kMap * kMap);
    for (int& C : Cells)
        C = Value(Random);

    sf::RenderWindow Window(sf::VideoMode(Width, Height), "Peer",
                            sf::Style::Titlebar | sf::Style::Close);
    Window.setPosition(sf::Vector2i(192, 107));
    Window.setFramerateLimit(60);
    const int ViewW = static_cast<int>(Width) / kCell + 1,
              ViewH = static_cast<int>(Height) / kCell + 1;
    int OffsetX = 0, OffsetY = 0;
    sf::VertexArray Quads(sf::Quads);
    while (Window.isOpen()) {
        sf::Event Event;
        while (Window.pollEvent(Event))
            if (Event.type == sf::Event::Closed) Window.close();
        if (!Window.isOpen()) break;
        const int LastX = std::max(0, kMap - static_cast<int>(Width) / kCell);
        const int LastY = std::max(0, kMap - static_cast<int>(Height) / kCell);
        if (sf::Keyboard::isKeyPressed(sf::Keyboard::Right)) OffsetX = std::min(OffsetX + 1, LastX);
        if (sf::Keyboard::isKeyPressed(sf::Keyboard::Left)) OffsetX = std::max(OffsetX - 1, 0);
        if (sf::Keyboard::isKeyPressed(sf::Keyboard::Down)) OffsetY = std::min(OffsetY + 1, LastY);
        if (sf::Keyboard::isKeyPressed(sf::Keyboard::Up)) OffsetY = std::max(OffsetY - 1, 0);

        Quads.clear();
        for (int Y = 0; Y < ViewH && OffsetY + Y < kMap; ++Y)
            for (int X = 0; X < ViewW && OffsetX + X < kMap; ++X) {
                const float PX = static_cast<float>(X * kCell), PY = static_cast<float>(Y * kCell);
                const float TX =
                    static_cast<float>(Cells[(OffsetY + Y) * kMap + OffsetX + X] * kPicture);
                const float S = kPicture;
                Quads.append(sf::Vertex({PX, PY}, {TX, 0}));
                Quads.append(sf::Vertex({PX + S, PY}, {TX + S, 0}));
                Quads.append(sf::Vertex({PX + S, PY + S}, {TX + S, S}));
                Quads.append(sf::Vertex({PX, PY + S}, {TX, S}));
            }
        Window.clear(sf::Color::Black);
        Window.draw(Quads, &Texture);
        Window.display();
    }
    return 0;
}
