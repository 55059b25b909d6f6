// The main form: a map component, its pictures, the input and the frame timer.
#pragma once

#include <MapGame.h>

class TForm1 : public mapgame::TForm {
public:
    // Builds the form and its components from the stored settings.
    explicit TForm1(mapgame::TComponent* AOwner);

    // Owned by the form, in stored order.
    mapgame::TMapGame* MapGame1 = nullptr;
    mapgame::TDXImageList* DXImageList1 = nullptr;
    mapgame::TDXInput* DXInput1 = nullptr;
    mapgame::TDXTimer* DXTimer1 = nullptr;

    void FormCreate(mapgame::TComponent* Sender);
    // Fills every cell with a random value from 0 to 3, seeded from the clock.
    void MapGame1MakeMap();
    // Draws picture Item at (X, Y) on the map's drawing surface; raises
    // "List index out of bounds (%d)" for a value with no picture.
    void MapGame1DrawItem(int32_t X, int32_t Y, int32_t LX, int32_t LY, int32_t Item);
    // One frame: read the input, move the view a cell per direction held,
    // paint and present.
    void DXTimer1Timer(mapgame::TComponent* Sender, int32_t LagCount);
};
