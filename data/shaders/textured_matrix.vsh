attribute vec4 Vertex;
attribute vec4 Color;
attribute vec2 TexCoord0;
uniform mat4 WorldViewProjectionMatrix;
uniform mat4 TextureMatrix;
varying vec4 vColor;
varying vec2 vUV;
void main()
{
    vColor = Color;
    vUV = (TextureMatrix * vec4(TexCoord0, 1.0, 0.0)).xy;
    gl_Position = WorldViewProjectionMatrix * Vertex;
}
