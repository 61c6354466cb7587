attribute vec4 Vertex;
attribute vec4 Color;
attribute vec2 TexCoord0;
attribute vec2 TexCoord1;
varying vec4 vColor;
varying vec2 vUV0;
varying vec2 vUV1;
void main()
{
    vColor = Color;
    vUV0 = TexCoord0;
    vUV1 = TexCoord1;
    gl_Position = Vertex;
}
