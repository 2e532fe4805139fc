// Squeeze: the To picture grows out of the centre while the From picture is
// squeezed into an ever thinner border around it. The reverse plays the same
// film backwards.
#include "tweenkit/effects/FXCommon.h"

namespace tweenery {

namespace {

// Half the smaller side: the distance the border travels.
int SqueezeTravel(int W, int H) { return H < W ? H / 2 : W / 2; }

// The frame at distance F (0 <= F <= A) from the start: To stretched into
// the centre, the From picture's edge bands and corners stretched into the
// border that is left.
void DrawSqueeze(TBitmap* From, TBitmap* To, TBitmap* Frame, int A, int F) {
  const int W = Frame->Width(), H = Frame->Height();
  const int in = A - F;                    // border thickness
  const int right = W - A + F, bottom = H - A + F;
  TCanvas* from = From->Canvas();
  // The pieces tile the frame, so its rows are laid in one sweep.
  Frame->Canvas()->CopyRects({
      {Rect(in, in, right, bottom), To->Canvas(), Rect(0, 0, W, H)},
      // Bands: top, right, bottom, left.
      {Rect(in, 0, right, in), from, Rect(in, 0, right, A)},
      {Rect(right, in, W, bottom), from, Rect(W - A, in, W, bottom)},
      {Rect(in, bottom, right, H), from, Rect(in, H - A, right, H)},
      {Rect(0, in, in, bottom), from, Rect(0, in, A, bottom)},
      // Corners: top-left, top-right, bottom-right, bottom-left.
      {Rect(0, 0, in, in), from, Rect(0, 0, A, A)},
      {Rect(right, 0, W, in), from, Rect(W - A, 0, W, A)},
      {Rect(right, bottom, W, H), from, Rect(W - A, H - A, W, H)},
      {Rect(0, bottom, in, H), from, Rect(0, H - A, A, H)},
  });
}

}  // namespace

bool FXSqueeze(TBitmap* From, TBitmap* To, TBitmap* Frame, const TFXParams& Params) {
  const int a = SqueezeTravel(Frame->Width(), Frame->Height());
  int F = fx::FrameIndex(Params);
  const bool finished = F > a;
  if (finished) F = a;
  DrawSqueeze(From, To, Frame, a, F);
  return finished;
}

bool FXReverseSqueeze(TBitmap* From, TBitmap* To, TBitmap* Frame, const TFXParams& Params) {
  const int a = SqueezeTravel(Frame->Width(), Frame->Height());
  int F = fx::FrameIndex(Params);
  const bool finished = F > a;
  if (finished) F = a;
  DrawSqueeze(From, To, Frame, a, a - F);
  // The squeezed To picture would otherwise stay in the centre.
  if (finished) fx::CopyFrom(Frame, From, Params.FrameRect, Params.FrameRect);
  return finished;
}

}  // namespace tweenery
