attribute vec4 Vertex;
attribute vec4 Color;
attribute vec2 TexCoord0;
uniform mat4 WorldViewProjectionMatrix;
varying vec4 vColor;
varying vec2 vUV;
void main()
{
    vColor = Color;
    vUV = TexCoord0;
    gl_Position = WorldViewProjectionMatrix * Vertex;
}
