#version 440
// An image cut to a rounded box, cropped to the part its fill mode shows and
// zoomed about the centre, in one pass: no offscreen layer per item.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 boxSize;
    // Corner radii: top left, top right, bottom right, bottom left.
    vec4 radii;
    float zoom;
    // The texture's visible part: offset, then size, in texture coordinates.
    vec4 crop;
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    vec2 p = qt_TexCoord0 * boxSize;
    vec2 centre = boxSize * 0.5;
    float radius = p.y < centre.y ? (p.x < centre.x ? radii.x : radii.y)
                                  : (p.x < centre.x ? radii.w : radii.z);
    vec2 q = abs(p - centre) - (centre - vec2(radius));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    float coverage = clamp(0.5 - d, 0.0, 1.0);
    vec2 t = vec2(0.5) + (qt_TexCoord0 - vec2(0.5)) / zoom;
    fragColor = texture(source, crop.xy + t * crop.zw) * (coverage * qt_Opacity);
}
