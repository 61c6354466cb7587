attribute vec4 Vertex;
attribute vec4 Color;
attribute vec2 TexCoord0;
attribute vec2 TexCoord1;
uniform mat4 WorldViewProjectionMatrix;
varying vec4 vColor;
varying vec2 vLayer;
varying vec2 vMask;
void main()
{
    vColor = Color;
    vLayer = TexCoord0;
    vMask = TexCoord1;
    gl_Position = WorldViewProjectionMatrix * Vertex;
}
