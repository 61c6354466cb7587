precision mediump float;
uniform sampler2D Texture;
uniform vec4 DiffuseColor;
varying vec4 vColor;
varying vec2 vUV;
void main() { gl_FragColor = texture2D(Texture, vUV) * vColor * DiffuseColor; }
