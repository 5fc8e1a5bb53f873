// Quorlin.fx: the viewer's effect. Skinned, textured and plain surfaces under a key light from the
// viewer's side and above and a dim fill light.
//
// GLSL 4.50 in sections: @shared code goes before every stage; @vertex and @fragment sections are
// stages named for the @technique lines at the end, each technique one pass of a vertex and a
// fragment stage, drawn with alpha blending. VERTEX_STAGE or FRAGMENT_STAGE is defined in each.
// The uniforms the stages read, and the palette's storage block, are the effect's parameters; the
// viewer finds them by name, letter case aside (gfx/EffectFile.h, gfx/Effect.h).

@shared
// ---- What the viewer writes before each subset: the material ----
uniform vec3 Ambient = vec3(0.1);
uniform vec3 Diffuse = vec3(0.8);
uniform vec3 Specular = vec3(0.5);
uniform int SpecularPower = 20;
uniform float Opacity = 1.0;
uniform sampler2D Texture;
// Per frame the camera's view and projection; per mesh the mesh's frame, the model rotation and the
// view (WorldView), and all of them with the projection (WorldViewProjection).
uniform mat4 ViewProjection = mat4(1.0);
uniform mat4 WorldView = mat4(1.0);
uniform mat4 WorldViewProjection = mat4(1.0);
// The skinning palette, D3DX matrices as they are stored: one per slot of the drawn mesh's skin, as
// many as it has (a blend index is a 16-bit number).
layout(std430, row_major) readonly buffer Palette { mat4 amPalette[]; };

// ---- The lights, in view space (x right, y up, z away from the viewer) ----
const vec3 KeyDirection = vec3(-0.45, 0.65, -0.6);  // towards the key light: left of the viewer, above, in front
const vec3 KeyColor = vec3(0.8, 0.8, 0.8);
const vec3 FillDirection = vec3(0.6, -0.25, -0.75);  // towards the fill light: right, a little below
const vec3 FillColor = vec3(0.2, 0.2, 0.22);

// Vertex attributes by declaration usage, and what the vertex stage hands the fragment stage.
#ifdef VERTEX_STAGE
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aTexCoord;
layout(location = 3) in vec4 aBlendWeights;
layout(location = 4) in vec4 aBlendIndices;  // four 16-bit numbers: the palette entries
layout(location = 6) in vec3 aPostSkinOffset;  // added after the skin; zero for rigid meshes
#define VARYING out
#else
#define VARYING in
#endif
VARYING vec3 vViewPosition;
VARYING vec3 vViewNormal;
VARYING vec3 vToEye;
VARYING vec2 vTexCoord;

// Matrices hold D3DX values: v * M is D3D's mul(v, M). Positions and normals reach view space
// through WorldView, so lighting follows the normals as the mesh's frame and the model rotation
// (a mirror among them) move them. ViewProjection's fourth column is the view's depth axis under a
// perspective projection (clip w is the view depth) and zero under an affine one, where the eye
// looks along +z from infinitely far.
bool PerspectiveProjection() { return length(ViewProjection[3].xyz) > 0.5; }

#ifdef VERTEX_STAGE
void EmitVertex(vec3 position, vec3 normal) {
    gl_Position = vec4(position, 1.0) * WorldViewProjection;
    vViewPosition = (vec4(position, 1.0) * WorldView).xyz;
    vViewNormal = (vec4(normal, 0.0) * WorldView).xyz;
    vToEye = PerspectiveProjection() ? -vViewPosition : vec3(0.0, 0.0, -1.0);
    vTexCoord = aTexCoord;
}
#endif

#ifdef FRAGMENT_STAGE
out vec4 fragColor;

// The surface normal turned to the side of the triangle that is seen, whatever the winding: both
// faces of every triangle are drawn.
vec3 SeenNormal() {
    vec3 face = cross(dFdx(vViewPosition), dFdy(vViewPosition));
    if (dot(face, vToEye) < 0.0) face = -face;
    vec3 n = length(vViewNormal) > 1e-20 ? normalize(vViewNormal) : face;
    if (length(n) <= 1e-20) return vec3(0.0, 0.0, -1.0);
    n = normalize(n);
    return dot(n, face) < 0.0 ? -n : n;
}

vec3 Lighting(vec3 n) {
    return Ambient + KeyColor * max(dot(n, normalize(KeyDirection)), 0.0) +
           FillColor * max(dot(n, normalize(FillDirection)), 0.0);
}

// Maya's v runs upward from the image's bottom row; the texture's first row is the image's top.
vec4 SurfaceTexture() { return texture(Texture, vec2(vTexCoord.x, 1.0 - vTexCoord.y)); }
#endif

// Skinned through the palette: position and normal are the weighted sums of the vertex moved by
// each of its four palette matrices; an index past the palette moves it by none. Weights that sum to
// zero leave the vertex where it is, so an unskinned prop in a scene with bones stays in place. The
// shape's own point tweaks come after.
@vertex Skinned
void main() {
    vec3 position = aPosition;
    vec3 normal = aNormal;
    float total = aBlendWeights.x + aBlendWeights.y + aBlendWeights.z + aBlendWeights.w;
    if (abs(total) > 1e-6) {
        ivec4 index = ivec4(round(aBlendIndices));
        int entries = amPalette.length();
        vec3 p = vec3(0.0);
        vec3 n = vec3(0.0);
        for (int j = 0; j < 4; ++j) {
            float w = aBlendWeights[j];
            if (w == 0.0) continue;
            mat4 m = index[j] >= 0 && index[j] < entries ? amPalette[index[j]] : mat4(1.0);
            p += w * (vec4(aPosition, 1.0) * m).xyz;
            n += w * (vec4(aNormal, 0.0) * m).xyz;
        }
        position = p;
        normal = n;
    }
    EmitVertex(position + aPostSkinOffset, normal);
}

@vertex Rigid
void main() { EmitVertex(aPosition + aPostSkinOffset, aNormal); }

// Textured when a texture is set (an unset texture samples as white), with a specular highlight
// when SpecularPower is above zero; a power of zero means no highlight.
@fragment SkinSurface
void main() {
    vec3 n = SeenNormal();
    vec4 t = SurfaceTexture();
    vec3 color = Diffuse * t.rgb * Lighting(n);
    float key = dot(n, normalize(KeyDirection));
    if (SpecularPower > 0 && key > 0.0) {
        vec3 h = normalize(normalize(KeyDirection) + normalize(vToEye));
        color += Specular * KeyColor * pow(max(dot(n, h), 0.0), float(SpecularPower));
    }
    fragColor = vec4(color, Opacity * t.a);
}

@fragment TexturedSurface
void main() {
    vec4 t = SurfaceTexture();
    fragColor = vec4(Diffuse * t.rgb * Lighting(SeenNormal()), Opacity * t.a);
}

@fragment PlainSurface
void main() { fragColor = vec4(Diffuse * Lighting(SeenNormal()), Opacity); }

@technique SmoothSkin         Skinned SkinSurface
@technique TexturedNoSpecular Rigid   TexturedSurface
@technique NoSpecular         Rigid   PlainSurface
