// The main form: a map component, its pictures, the input and the frame timer.
#pragma once

#include "MapGame.h"
#include "platform/DXClass.h"
#include "platform/DXDraws.h"
#include "platform/DXInput.h"
#include "platform/Forms.h"

class TForm1 : public TForm {
public:
    // Builds the form and its components from the stored settings.
    explicit TForm1(TComponent* AOwner);

    // Owned by the form, in stored order.
    TMapGame* MapGame1 = nullptr;
    TDXImageList* DXImageList1 = nullptr;
    TDXInput* DXInput1 = nullptr;
    TDXTimer* DXTimer1 = nullptr;

    void FormCreate(TComponent* Sender);
    // Fills every cell with a random value from 0 to 3, seeded from the clock.
    void MapGame1MakeMap();
    // Draws picture Item at (X, Y) on the map's drawing surface; raises
    // "List index out of bounds (%d)" for a value with no picture.
    void MapGame1DrawItem(int32_t X, int32_t Y, int32_t LX, int32_t LY, int32_t Item);
    // One frame: read the input, move the view a cell per direction held,
    // paint and present.
    void DXTimer1Timer(TComponent* Sender, int32_t LagCount);
};
