/*
 * Registers CALayer's declared properties on its class object. Each table entry pairs a property
 * name with the layer's getter and setter, and an "init" method is added that answers the receiver
 * itself. Shape-layer values such as path, fillColor and lineWidth are not in this table, and
 * neither are sublayerTransform and the shadow-free name-only keys handled by key path.
 */
#include <vector>

#include "Platform/CoreGraphics/CGColor.h"
#include "Platform/CoreGraphics/CGPath.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSProperty.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/QuartzCore/CATransform3D.h"
#include "Platform/QuartzCore/QuartzCoreProperties.h"

// The table is a function-local static, built once on the first call, so its entries outlive the
// call whatever NSClassSetDeclaredProperties keeps of them.
void CALayerDeclareProperties() {
    static const NSDeclaredProperty table[] = {
        K_PROPERTY(CALayer, "bounds", bounds, setBounds),
        K_PROPERTY(CALayer, "position", position, setPosition),
        K_PROPERTY(CALayer, "zPosition", zPosition, setZPosition),
        K_PROPERTY(CALayer, "anchorPoint", anchorPoint, setAnchorPoint),
        K_PROPERTY(CALayer, "anchorPointZ", anchorPointZ, setAnchorPointZ),
        K_PROPERTY(CALayer, "transform", transform, setTransform),
        K_PROPERTY(CALayer, "frame", frame, setFrame),
        K_PROPERTY(CALayer, "hidden", isHidden, setHidden),
        K_PROPERTY(CALayer, "doubleSided", isDoubleSided, setDoubleSided),
        K_PROPERTY(CALayer, "geometryFlipped", isGeometryFlipped, setGeometryFlipped),
        K_PROPERTY(CALayer, "sublayers", sublayers, setSublayers),
        K_PROPERTY(CALayer, "mask", mask, setMask),
        K_PROPERTY(CALayer, "masksToBounds", masksToBounds, setMasksToBounds),
        K_PROPERTY(CALayer, "contents", contents, setContents),
        K_PROPERTY(CALayer, "contentsRect", contentsRect, setContentsRect),
        K_PROPERTY(CALayer, "contentsGravity", contentsGravity, setContentsGravity),
        K_PROPERTY(CALayer, "contentsScale", contentsScale, setContentsScale),
        K_PROPERTY(CALayer, "contentsCenter", contentsCenter, setContentsCenter),
        K_PROPERTY(CALayer, "minificationFilter", minificationFilter, setMinificationFilter),
        K_PROPERTY(CALayer, "magnificationFilter", magnificationFilter, setMagnificationFilter),
        K_PROPERTY(CALayer, "minificationFilterBias", minificationFilterBias, setMinificationFilterBias),
        K_PROPERTY(CALayer, "opaque", isOpaque, setOpaque),
        K_PROPERTY(CALayer, "needsDisplayOnBoundsChange", needsDisplayOnBoundsChange, setNeedsDisplayOnBoundsChange),
        K_PROPERTY(CALayer, "edgeAntialiasingMask", edgeAntialiasingMask, setEdgeAntialiasingMask),
        K_PROPERTY(CALayer, "backgroundColor", backgroundColor, setBackgroundColor),
        K_PROPERTY(CALayer, "cornerRadius", cornerRadius, setCornerRadius),
        K_PROPERTY(CALayer, "borderWidth", borderWidth, setBorderWidth),
        K_PROPERTY(CALayer, "borderColor", borderColor, setBorderColor),
        K_PROPERTY(CALayer, "opacity", opacity, setOpacity),
        K_PROPERTY(CALayer, "shouldRasterize", shouldRasterize, setShouldRasterize),
        K_PROPERTY(CALayer, "rasterizationScale", rasterizationScale, setRasterizationScale),
        K_PROPERTY(CALayer, "shadowColor", shadowColor, setShadowColor),
        K_PROPERTY(CALayer, "shadowOpacity", shadowOpacity, setShadowOpacity),
        K_PROPERTY(CALayer, "shadowOffset", shadowOffset, setShadowOffset),
        K_PROPERTY(CALayer, "shadowRadius", shadowRadius, setShadowRadius),
        K_PROPERTY(CALayer, "shadowPath", shadowPath, setShadowPath),
        K_PROPERTY(CALayer, "name", name, setName),
    };
    // Only CALayer's class object gets these entries here; CAShapeLayer's added values are not
    // registered by this function.
    const Class& cls = CALayer::classObject();
    NSClassSetDeclaredProperties(cls, table);
    // A layer needs nothing beyond its construction.
    cls->addMethodWithArguments("init", [](NSObject& receiver, const std::vector<Id>&) -> Id { return receiver.self(); });
}
