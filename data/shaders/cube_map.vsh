attribute vec4 Vertex;
uniform mat4 WorldViewProjectionMatrix;
varying vec3 vDirection;
void main()
{
    vDirection = Vertex.xyz;
    gl_Position = WorldViewProjectionMatrix * Vertex;
}
