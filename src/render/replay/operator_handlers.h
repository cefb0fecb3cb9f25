// The operator handlers of the operator table. Each takes the token, the
// run's resources (or null) and the device, and returns 0 to go on or 1 for
// a malformed operator, which stops the run.
#pragma once

#include <cstdint>

namespace vex {

class PdfResources;
class RenderDevice;
struct OperatorToken;

#define VEX_HANDLER(name) int32_t name(const OperatorToken* token, PdfResources* resources, RenderDevice* device)

// Graphics state (state_ops.cpp).
VEX_HANDLER(opSave);
VEX_HANDLER(opRestore);
VEX_HANDLER(opConcat);
VEX_HANDLER(opLineWidth);
VEX_HANDLER(opLineCap);
VEX_HANDLER(opLineJoin);
VEX_HANDLER(opMiterLimit);
VEX_HANDLER(opDash);
VEX_HANDLER(opFlatness);
VEX_HANDLER(opExtGState);
// Paths and painting (path_ops.cpp).
VEX_HANDLER(opMoveTo);
VEX_HANDLER(opLineTo);
VEX_HANDLER(opCurveTo);
VEX_HANDLER(opCurveToV);
VEX_HANDLER(opCurveToY);
VEX_HANDLER(opClosePath);
VEX_HANDLER(opRectangle);
VEX_HANDLER(opStroke);
VEX_HANDLER(opCloseStroke);
VEX_HANDLER(opFill);
VEX_HANDLER(opFillEvenOdd);
VEX_HANDLER(opFillStroke);
VEX_HANDLER(opFillStrokeEvenOdd);
VEX_HANDLER(opCloseFillStroke);
VEX_HANDLER(opCloseFillStrokeEvenOdd);
VEX_HANDLER(opEndPath);
VEX_HANDLER(opClip);
VEX_HANDLER(opClipEvenOdd);
// Colour (color_ops.cpp).
VEX_HANDLER(opStrokeColorSpace);
VEX_HANDLER(opFillColorSpace);
VEX_HANDLER(opStrokeColor);
VEX_HANDLER(opFillColor);
VEX_HANDLER(opStrokeColorN);
VEX_HANDLER(opFillColorN);
VEX_HANDLER(opStrokeGray);
VEX_HANDLER(opFillGray);
VEX_HANDLER(opStrokeRgb);
VEX_HANDLER(opFillRgb);
VEX_HANDLER(opStrokeCmyk);
VEX_HANDLER(opFillCmyk);
// XObjects, shadings, inline images, marked content (resource_ops.cpp).
VEX_HANDLER(opXObject);
VEX_HANDLER(opShade);
VEX_HANDLER(opInlineImage);
VEX_HANDLER(opMarkedContent);
VEX_HANDLER(opEndMarkedContent);
// Text (text_ops.cpp).
VEX_HANDLER(opBeginText);
VEX_HANDLER(opEndText);
VEX_HANDLER(opCharSpacing);
VEX_HANDLER(opWordSpacing);
VEX_HANDLER(opHorizontalScale);
VEX_HANDLER(opLeading);
VEX_HANDLER(opFont);
VEX_HANDLER(opRenderMode);
VEX_HANDLER(opRise);
VEX_HANDLER(opMoveText);
VEX_HANDLER(opMoveTextSetLeading);
VEX_HANDLER(opTextMatrix);
VEX_HANDLER(opNextLine);
VEX_HANDLER(opShowText);
VEX_HANDLER(opShowTextArray);
VEX_HANDLER(opQuote);
VEX_HANDLER(opDoubleQuote);
VEX_HANDLER(opGlyphWidth);

#undef VEX_HANDLER

}  // namespace vex
